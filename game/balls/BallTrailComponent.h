#pragma once
// The trail behind a fast small ball: it emits only above 5 units per second and grows up to 1.5
// times its default length as the ball speeds up towards ~7 units per second.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"

namespace cf {

class TrailRenderer;
class Body2D;

class BallTrailComponent final : public Component {
 public:
  static constexpr float MinVelocity = 5.0f;
  static constexpr float MinVelocitySquared = 25.0f;

  static void Describe(Fields<BallTrailComponent>& f);

  void Awake() override;
  void FixedUpdate() override;

  // Start colour c with the trail's current start alpha, end colour c with alpha 0.
  void SetColor(const Color& c);
  // Width multiplier 0.7 x w (w is the ball's scale).
  void SetWidth(float w);
  // Stops emitting until ResetForcePause (teleports, burning hazards).
  void ForcePause();
  void ResetForcePause();
  bool IsForcePaused() const { return _forcePaused; }
  float DefaultTime() const { return _defaultTime; }
  TrailRenderer* GetTrailRenderer() const { return trail.Get(); }

 private:
  Ref<TrailRenderer> trail;
  Ref<Body2D> ballBody;
  float _defaultTime = 0.0f;
  bool _defaultTimeTaken = false;
  bool _forcePaused = false;
};

}  // namespace cf
