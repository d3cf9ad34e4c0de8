#pragma once
// A container ball of the lasso chunk. Caught by a successful lasso (or when the lasso chunk is
// skipped) it swells to twice its size in 0.5 s, keeping its collider's world size, and bursts into
// SmallBallsCapacity small balls that fly outwards; when the lasso fails it flashes red.
#include <functional>

#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "game/balls/BallsMaterialManager.h"

namespace cf {

class CircleCollider2D;
class MeshRenderer;
class SoundsManager;
class SmallBall;

class BigBall final : public Component {
 public:
  static constexpr int DefaultBallsCapacity = 60;
  // Small balls released by each big ball in this run; set by the level start before any burst.
  static int SmallBallsCapacity;

  static constexpr float SwellDuration = 0.5f;
  static constexpr float FlashStepDuration = 0.175f;

  static void Describe(Fields<BigBall>& f);

  BigBall();
  void Awake() override;
  void Start() override;

  // Raised when the failure flash starts / the lasso catches the ball / the swell starts.
  Event<> OnFailureStateEvent;
  Event<> OnInsideLassoEvent;
  Event<> OnFinalEvent;

  // The red flash after `delay` seconds; the failure sound plays when it ends.
  void ShowFailureState(float delay);
  void SetInsideLasso();
  bool IsInsideLasso() const { return _insideLasso; }
  // Bursts the ball; `listener` (may be empty) runs once the swell is over, just before the small
  // balls appear.
  void Explode(std::function<void()> listener);

  // Designer fields.
  Ref<CircleCollider2D> collider;
  Ref<MeshRenderer> meshRenderer;
  TemplateRef splashTemplate0, splashTemplate1;

  const BigBallMaterial& GetBigBallMaterial() const { return _material; }

 private:
  Routine ExplodeRoutine();

  std::function<void()> _listener;
  BigBallMaterial _material;
  Ref<SoundsManager> _soundsManager;
  bool _insideLasso = false;
  bool _exploding = false;
  int _shaderPropColor;
};

// The release shared by both kinds of big ball: each ball starts at the spawn scale, grows to a
// random resting scale in 0.8 s, and is pushed outwards from the big ball's centre.
void ReleaseSmallBalls(const std::vector<SmallBall*>& balls, Vec3 bigBallPosition);
// Either kind's burst: `count` small balls of the selected styles made by the balls manager under
// `parent` at `position`, then released. Without a balls manager the burst releases nothing and
// `who` names the big ball in the error.
void BurstIntoSmallBalls(Scene& scene, Transform* parent, Vec3 position, int count, const char* who);
// The splash effects of either kind's burst (each template optional), their particles tinted
// `color`; each goes once its particles are done.
void CreateBurstSplashes(Scene& scene, const TemplateRef& a, const TemplateRef& b, Vec3 position,
                         const Color& color);

}  // namespace cf
