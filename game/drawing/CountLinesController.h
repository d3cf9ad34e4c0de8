#pragma once
// The heads-up count of the lines the player may still draw in the current border chunk. The
// last allowed line opens the chunk's latch: the balls start falling.
#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class ChunkedLevel;
class SceneObject;
class Text;
enum class BorderPhaseState;

class CountLinesController : public Component {
 public:
  // The attention animation: the counter pops out of the middle of the screen to its place.
  static constexpr float kPopScale = 1.3f;
  static constexpr float kPopSeconds = 0.5f;
  static constexpr float kReturnSeconds = 0.4f;

  static void Describe(Fields<CountLinesController>& f);

  Ref<Text> countText;          // shows the number of lines left
  Ref<SceneObject> textHolder;  // the panel that holds the counter
  int linesCount = 0;           // lines left

  void Init(ChunkedLevel* level, SessionData& session);
  void CheckLineCount(int count);
  void OnBorderPhaseStateChanged(BorderPhaseState state);
  void RefreshText();
  void SetTextHolderActive(bool active);
  // Shows the counter with its attention animation; once more when the hint was never shown.
  void ShowTextHolderWithAnimation(bool hintAlreadyShown);

  bool IsAnimating() const { return _attention.IsActive() || _return.IsActive(); }

 private:
  Ref<ChunkedLevel> _level;
  Ref<SessionData> _sessionData;
  Sequence _attention;
  Tween _return;
  Subscription _lineReduced;
  Subscription _phaseChanged;
};

}  // namespace cf
