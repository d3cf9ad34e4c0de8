#pragma once
// The face every lasso starts from when the start point is switched on: a ball with eyes that
// follow the finger, a smile that grows while the lasso squeezes, a bounce on success and a fading
// smile on failure. The face is a mesh with six blend shapes (weights 0 to 100); a face renderer
// without a mesh of its own gets the built-in one.
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class MeshRenderer;
class SkinnedMeshRenderer;

class LassoStartPoint : public Component {
 public:
  static constexpr int HappyIndex = 0;
  static constexpr int BlinkingIndex = 1;
  static constexpr int EyeBounceIndex = 2;
  static constexpr int EyeVerticalIndex = 3;
  static constexpr int EyeToLeftIndex = 4;
  static constexpr int EyeToRightIndex = 5;
  // Happiness lost per second when the lasso fails.
  static constexpr float FailFadeRate = 0.75f;

  static void Describe(Fields<LassoStartPoint>& f);

  Ref<SkinnedMeshRenderer> skinnedMeshRenderer;  // the face
  Ref<MeshRenderer> meshRenderer;                // the body

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  Vec3 GetPosition() const;
  // Looks along `direction`: at once, or easing towards it (each frame by at most the frame time,
  // in units of vector length) until told otherwise.
  void LookOn(Vec2 direction, bool immediately);
  void UpdateHappiness(float rate);
  void SetFailState();
  void SetSuccessState(float delay);

  float LastHappinessRate() const { return _lastHappinessRate; }
  Vec2 LookDirection() const { return _prevLookDir; }
  bool IsEasingLook() const { return _reachTargetLookDir; }

  // The built-in face: two eyes with pupils and a mouth, facing -z, sized for a ball of diameter 1.
  // Sub-mesh 0 is the whites of the eyes, sub-mesh 1 the pupils and the mouth.
  static MeshPtr CreateFaceMesh();

 private:
  void SetWeight(int index, float weight);
  float GetWeight(int index) const;
  void ShowLookDirection(Vec2 v);
  Routine FailRoutine();

  Sequence _idleAnimation0;
  Sequence _idleAnimation1;
  Sequence _successAnimation;
  RoutineHandle _failRoutine;
  Vec2 _prevLookDir{0.0f};
  Vec2 _targetLookDir{0.0f};
  bool _reachTargetLookDir = false;
  float _lastHappinessRate = 0.0f;
};

}  // namespace cf
