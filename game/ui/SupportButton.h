#pragma once
// The settings panel's support button: opens the kit's support page, passing `extra` (scene data)
// along; the page's address is the kit's. With no button set, the button on the same object.
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Button;

class SupportButton : public Component {
 public:
  Ref<Button> support;
  std::string extra;

  static void Describe(Fields<SupportButton>& f);
  void Awake() override;
  void OnDestroy() override { _click.Reset(); }
  void OpenSupport();

 private:
  Subscription _click;
};

}  // namespace cf
