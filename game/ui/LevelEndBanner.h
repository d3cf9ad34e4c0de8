#pragma once
// The plain end-of-level banner: "Level complete" or "Try again", and a tap anywhere that goes on
// through the game's own restart path (the next level after a win, a retry after a failure).
// It stands in for the win and fail panels until they are built, and is the one place that
// reports how a level ended, so headless runs and tests can wait for it. A failure says why, from
// the session's fail reason.
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Text;
class Button;
enum class LevelFailReason;

class LevelEndBanner : public Component {
 public:
  enum class Outcome { None = 0, Win = 1, Fail = 2 };

  // Scene data: the panel shown at the end (inactive until then), its texts and the full-screen
  // button that takes the tap.
  Ref<SceneObject> panel;
  Ref<Text> title;
  Ref<Text> hint;
  Ref<Button> button;

  static void Describe(Fields<LevelEndBanner>& f);

  // Reports the end of the level: raises Ended, then shows the banner of the live scene if there is one.
  static void Report(Outcome outcome);
  // Raised once per ended run, before anything is shown.
  static Event<Outcome>& Ended();
  static LevelEndBanner* Instance();

  // A failure is shown this long after it is reported, as the fail panel is.
  static constexpr float FailShowDelay = 1.0f;
  struct Lines {
    const char* title;
    const char* hint;
  };
  // The text keys of what the card says for a failure, by its reason.
  static Lines FailLines(LevelFailReason reason);

  // The outcome reported to this banner (it may still be waiting to show it).
  Outcome Shown() const { return _shown; }
  // The card is on screen.
  bool IsPresented() const { return _presented; }
  // What a tap on the banner does (also reachable from code and tests).
  void Continue();

  void Awake() override;
  void OnDestroy() override;

 private:
  void Show(Outcome outcome);
  Routine PresentAfter(float seconds, Outcome outcome);
  void Present(Outcome outcome);
  Outcome _shown = Outcome::None;
  bool _presented = false;
  bool _continued = false;
  Subscription _continueClicked;
};

}  // namespace cf
