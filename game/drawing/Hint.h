#pragma once
// A drawing hint placed in a level: after a few seconds a hand traces the line the player should
// draw, again and again, until the player starts a drawing gesture.
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/paths/CurvePath.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class SceneObject;
class TrailRenderer;

class Hint : public Component {
 public:
  static constexpr int kSamplesPerSegment = 10;

  static void Describe(Fields<Hint>& f);

  float timeToHint = 5.0f;                    // seconds of real time before the first trace
  float cicleTutorDuration = 2.0f;            // seconds per trace
  std::vector<Ref<SceneObject>> tutorPoints;  // the path, in order
  std::vector<Vec3> pathPoints;               // their world positions, taken when created
  Ref<SceneObject> hand;                      // hidden while not tracing
  Ref<TrailRenderer> trail;                   // drawn behind the hand

  void Awake() override;
  void Start() override;

  // One trace from the first path point to the last.
  void RebootHint();
  void EndTutor();
  // The player started drawing: the hint goes for good.
  void OnDrawInput();
  void Hide();
  Routine TimeToHitCounter();

  bool IsTracing() const { return _trace.IsActive(); }

 private:
  Ref<SessionData> _sessionData;
  Subscription _drawInput;
  Path _path;
  Tween _trace;
};

}  // namespace cf
