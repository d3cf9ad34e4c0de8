#pragma once
// The goal cup: a character. It blinks and its eyes bounce while idle, it looks toward the balls,
// it pumps when a ball lands, its fill and its smile grow with the balls collected, it celebrates
// with a squash, a jump and a burst of stars when the goal is reached, and it flashes red when a
// bomb falls in.
//
// The face is a skinned mesh whose blend shapes are, by index: happy, blinking, eye bounce, eyes
// up/down (50 is straight ahead), eyes to the left, eyes to the right; weights run from 0 to 100.
// The body's material draws the fill from its float property "_FillAmount" (0 to 1).
//
// States only move forward: Active -> Finished (goal reached) or Active -> Failed (a bomb).
#include <functional>

#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class Collider2D;
class CollisionDetectorOnlyEnter;
class MeshRenderer;
class SkinnedMeshRenderer;
class ParticleSystem;
class CupSounds;
class CupHaptics;

class FinishCup : public Component {
 public:
  enum class State { Active = 0, Finished = 1, Failed = 2 };

  static constexpr int HappyIndex = 0;
  static constexpr int BlinkingIndex = 1;
  static constexpr int EyeBounceIndex = 2;
  static constexpr int EyeVerticalIndex = 3;
  static constexpr int EyeToLeftIndex = 4;
  static constexpr int EyeToRightIndex = 5;
  static constexpr const char* FillAmountName = "_FillAmount";
  static constexpr const char* LightColorName = "_LightColor";
  // Directions shorter than this count as no direction (eyes straight ahead).
  static constexpr float MinLookLength = 0.00001f;

  static void Describe(Fields<FinishCup>& f);
  static int ShaderPropFillAmount();

  void Start() override;
  void OnDestroy() override;

  // Takes the sounds manager and the haptic service of the game manager.
  void Init();
  // The catch area's trigger enters go to `listener` (the finish trigger).
  void SetTriggerListener(std::function<void(Collider2D*)> listener);
  void SetBallsToWinAmount(int amount);
  // A ball landed and `ballsLeftToWin` are still missing: haptic pulse and a floating counter.
  void SetCounter(int ballsLeftToWin);
  // The goal is reached: the celebration.
  void SetZeroCounterAndFadeIn();
  void Pump();
  // `fill` from 0 to 1.
  void UpdateCupFill(float fill);
  void ShowFailState();
  // `direction` points from the cup toward the balls (any length).
  virtual void LookOnBalls(Vec2 direction);
  // Runs `action` after `time` seconds (dies with the cup).
  void ActionDelayWait(float time, std::function<void()> action);

  bool IsFirstBall() const { return _isFirstBall; }
  State GetState() const { return _state; }
  int GetBallsLeftToWin() const { return _ballsLeftToWin; }
  int GetFinishBallsCount() const { return _finishBallsCount; }
  bool IsPumping() const { return _pumpTween.IsActive(); }
  MeshRenderer* CupRenderer() const { return cupRenderer.Get(); }
  cf::SkinnedMeshRenderer* GetSkinnedMeshRenderer() const { return skinnedMeshRenderer.Get(); }
  SceneObject* CupRendererHolder() const { return cupRendererHolder.Get(); }
  float GetBlendShapeWeight(int index) const;

  Ref<CollisionDetectorOnlyEnter> collisionDetector;
  Ref<SceneObject> cupRendererHolder;
  Ref<MeshRenderer> cupRenderer;
  Ref<cf::SkinnedMeshRenderer> skinnedMeshRenderer;
  TemplateRef ballsCounterText;

 protected:
  void SetBlendShapeWeight(int index, float weight);
  // The eyes turned toward `direction` (any length), with the side and vertical shapes' weights
  // reaching at most `sideMax` and `verticalMax`.
  void ShowGaze(Vec2 direction, float sideMax, float verticalMax);

 private:
  void StartIdleAnimation();
  void StopIdleAnimation();
  void FindFinalParticles();
  Tween WeightTo(int index, float weight, float duration);
  Routine Delayed(float time, std::function<void()> action);

  Tween _pumpTween;
  Ref<ParticleSystem> _finalParticles;
  InterfaceRef<CupSounds> _sounds;
  int _ballsLeftToWin = 0;
  int _finishBallsCount = 0;
  bool _canCreateCounter = true;
  State _state = State::Active;
  InterfaceRef<CupHaptics> _haptics;
  bool _isFirstBall = false;
  Tween _idleAnimation0;  // blinking
  Tween _idleAnimation1;  // eye bounce
  Tween _celebration;
};

}  // namespace cf
