#pragma once
// Owner of the level scene's screens and heads-up widgets. So far it keeps the level number and
// the stage progress of the heads-up display in step with the session, and hands the end of a
// level to the plain banner; the panels of the UI shell come later.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class RateUsPanel;
class StageDisplayer;
class Text;

class UIManager : public Component {
 public:
  static void Describe(Fields<UIManager>& f);

  void Init(SessionData& session);
  void ShowFailPanel();
  RateUsPanel* GetRateUsPanel() const { return rateUsPanel.Get(); }

  Ref<RateUsPanel> rateUsPanel;
  Ref<Text> levelText;                 // "LEVEL <number>"
  Ref<StageDisplayer> stageDisplayer;  // one element per chunk of the level

 private:
  void RefreshStages();
  SessionData* _sessionData = nullptr;
  Subscription _chunkChanged;
  Subscription _stateChanged;
};

}  // namespace cf
