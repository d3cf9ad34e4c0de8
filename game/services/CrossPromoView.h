#pragma once
// The promotion view on the win screen's promotion box, and the creative source behind the box.
//
// CrossPromoSource answers the box with the line the service would show next (its creative already
// cached), or none while the service has nothing ready. CrossPromo sits on the box beside PromoBox:
// when the box shows a creative, it hands its object, button and video player to
// CrossPromoService::Show (which rotates, reports and plays); when the box hides, Hide. A video the
// player cannot play goes to CrossPromoService::OnVideoPlayerError.
#include <optional>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/services/PromoBox.h"

namespace cf {

template <class T>
class Fields;
class Button;
class VideoPlayer;

class CrossPromoSource final : public PromoCreativeSource {
 public:
  std::optional<PromoCreative> CreativeToShow() override;
  void OnCreativeClicked(const PromoCreative&) override;
  // Makes the service the promotion box's source (once, at start-up).
  static void Install();
};

class CrossPromo : public Component {
 public:
  Ref<VideoPlayer> videoPlayer;
  Ref<Button> button;

  static void Describe(Fields<CrossPromo>& f);
  void OnLoaded() override;
  void OnDestroy() override;

  void Show();
  void Hide();

 private:
  Subscription _shown, _hidden, _playerError;
};

}  // namespace cf
