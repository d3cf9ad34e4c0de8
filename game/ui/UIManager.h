#pragma once
// Owner of the level scene's screens and heads-up widgets; comes with the UI shell feature. So far
// it keeps the session it is started with.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class RateUsPanel;

class UIManager : public Component {
 public:
  static void Describe(Fields<UIManager>& f);

  void Init(SessionData& session) { _sessionData = &session; }
  void ShowFailPanel();
  RateUsPanel* GetRateUsPanel() const { return rateUsPanel.Get(); }

  Ref<RateUsPanel> rateUsPanel;

 private:
  SessionData* _sessionData = nullptr;
};

}  // namespace cf
