#pragma once
// A small ball: one of the many balls the player must bring into the cup. A scene object with a
// dynamic body, a circle collider (radius 0.5 local), a mesh renderer, a trail and a style.
//
// States only move forward: Inactive (placed in the level, kinematic, grey) -> Activating (an
// active ball touched it; its wake-up look runs; it already counts as active) -> Active (0.05 s
// later: dynamic, and it wakes the inactive balls it touches). A ball that starts Active never
// passes through the others. Every ball in play is registered with the balls manager, which it
// tells of every state change and through which it is destroyed.
#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/core/MechanicContracts.h"

namespace cf {

class Body2D;
class CircleCollider2D;
class MeshRenderer;
class MeshFilter;
class BallTrailComponent;
class SmallBallStyle;
class SoundsManager;
class BallsManager;
class Template;

class SmallBall final : public Component,
                        public BombInteractable,
                        public RocketInteractable,
                        public BlackHoleTrigger,
                        public FanTrigger,
                        public BombTrigger,
                        public BrokenBalkTrigger {
 public:
  enum class BallState { Active = 0, Activating = 1, Inactive = 2 };

  static constexpr float _defaultColliderRadius = 0.5f;
  // How long a pushed ball passes through other balls, seconds.
  static constexpr float DisableCollisionTime = 0.1f;
  // Delay between being touched and becoming dynamic (one link of the waking chain), seconds.
  static constexpr float ActivationDelay = 0.05f;
  // Duration of the wake-up look, seconds.
  static constexpr float ActivationLookDuration = 0.5f;
  // Contacts slower than this (squared, units^2/s^2) make no sound.
  static constexpr float MinSoundSqrSpeed = 25.0f;

  static void Describe(Fields<SmallBall>& f);

  void OnLoaded() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  // Styling. Init(style, layerInfo) also gives the ball a physics layer and its drawing depth.
  void Init(const SmallBallStyle* style, const BallLayersUtil::BallLayerInfo& layerInfo);
  void Init(const SmallBallStyle* style);
  void InitInternal(const SmallBallStyle* style);
  void RefreshStyle(const SmallBallStyle* style);
  void ResetRotation();

  void SetBallScale(float scale);
  void ScaleColliderRadius(float rate);
  void ResetColliderRadius();

  BallState GetState() const { return state; }
  // Moves the state on; an unchanged state raises nothing.
  void SetState(BallState newState);

  // The waking chain.
  void ProcessCollision(SceneObject* other);
  void Activate(SmallBall* otherBall);
  void ActivateContactedBalls();

  // Destroys the ball with its burst effect, pop sound and haptic.
  void Pop(Vec2 direction);
  // Destroys the ball quietly (haptic only).
  void RemoveBall();
  // For 0.1 s the ball passes through other balls; a second call restarts the time.
  void TemporaryDisableCollisionWithBalls();
  // Per-renderer light and specular colours (hazards that burn a ball).
  void SetColors(const Color& lightColor, const Color& specularColor);

  void SetTemplateOverride(SceneObject* created);
  void DestroyTemplateOverride();
  SceneObject* GetTemplateOverride() const { return _currentTemplate.Get(); }

  // Mechanic contracts.
  void OnBombExplosion(Vec2 bombPosition) override;
  void OnRocketExplosion(Vec2 rocketPosition) override;
  void SetBlackHoleTrigger(Vec3 holePosition, float suctionSpeed) override;
  int GetPointsOnBalkHit() override { return 1; }

  CircleCollider2D* Collider() const { return collider.Get(); }
  MeshRenderer* GetMeshRenderer() const { return meshRenderer.Get(); }
  MeshFilter* GetMeshFilter();
  const SmallBallStyle* GetStyle() const { return _style; }
  BallTrailComponent* GetTrail() const { return trail.Get(); }
  Body2D* GetBody() const { return rb.Get(); }
  int GetDefaultLayer() const { return defaultLayer; }
  float GetDisableCollisionDuration() const { return disableCollisionDuration; }

  // The manager that registered the ball (set by BallsManager::Add), or null.
  BallsManager* GetManager() const;
  void SetManager(BallsManager* manager);

 private:
  Routine ActivationRoutine();
  BallsManager* ResolveManager() const;

  // Designer fields (references default to the components on the ball's own object).
  Ref<Body2D> rb;
  Ref<MeshRenderer> meshRenderer;
  Ref<MeshFilter> meshFilter;
  Ref<BallTrailComponent> trail;
  Ref<CircleCollider2D> collider;
  BallState state = BallState::Active;

  const SmallBallStyle* _style = nullptr;
  int defaultLayer = 0;
  float disableCollisionDuration = 0.0f;
  Ref<SoundsManager> _soundsManager;
  Ref<SceneObject> _currentTemplate;
  bool _isMeshFilterSet = false;
  Ref<BallsManager> _manager;
};

template <>
struct EnumNames<SmallBall::BallState> {
  static const std::vector<std::pair<std::string, int>>& List();
};

// Suction into a black hole: the ball flies straight into the hole while it shrinks over 50
// physics steps, then the balls manager destroys it.
class SmallBallBlackHoleHandler {
 public:
  static constexpr int ShrinkSteps = 50;
  static void SetBlackHoleTrigger(SmallBall& ball, Vec3 holePosition, float suctionSpeed);
  static Routine ScaleWait(SmallBall* ball);
};

}  // namespace cf
