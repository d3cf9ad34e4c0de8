#pragma once
// The cup's numbers.
//
// FinishCupCounterText: the floating "balls left" number shown by the cup and by connectors: a
// copy of a text template that pops out one unit above the template's place, rises, swells, fades
// and is destroyed. One owner shows one floating number at a time: while its number is still up,
// a new count changes that number (with a small punch) and holds it a little longer instead of
// stacking a second copy on it.
//
// FinishCupGoalText: the number of balls the cup still needs, written on the cup itself for the
// whole level (a check mark once the goal is reached), so the target can always be read.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class FinishCup;
class SceneObject;
class TextMesh;
class Transform;

class FinishCupCounterText {
 public:
  // Minimum time between two new counters of one owner, seconds.
  static constexpr float BlockSeconds = 0.1f;
  // Start delay of the animation, seconds; the whole animation lasts 0.9 s after it.
  static constexpr float StartDelay = 0.1f;
  // A number changed while up stays this long at full size before it leaves, seconds.
  static constexpr float HoldSeconds = 0.35f;
  // The name the live copy carries under its parent.
  static constexpr const char* LiveName = "BallsCounterText (shown)";

  // Shows `value` under `parent`: a fresh copy of `textTemplate` (at the template's own local
  // pose, raised by one unit) with its animation, or the copy still up under `parent`, updated.
  // The copy destroys itself at the end. Null (with a logged error) when the template cannot be
  // loaded.
  static SceneObject* Spawn(const TemplateRef& textTemplate, Transform* parent, int value);
};

class FinishCupGoalText : public Component {
 public:
  // The cup whose count is shown (the one above when not set) and the text that shows it (the
  // one on this object when not set).
  Ref<FinishCup> cup;
  Ref<TextMesh> text;
  // Shown once the goal is reached.
  std::string reachedText = "\xE2\x9C\x93";  // a check mark

  static void Describe(Fields<FinishCupGoalText>& f);
  void Start() override;
  void LateUpdate() override;

  // What the label shows for a cup state: the balls still needed, `reachedText` once reached,
  // nothing while no goal is set.
  static std::string TextFor(int ballsLeft, int goal, bool finished, const std::string& reachedText);

 private:
  int _shownLeft = -1, _shownGoal = -1;
  bool _shownFinished = false;
};

}  // namespace cf
