#pragma once
// A chest key placed in a level (see ChestKeyLevelPostProcessor), and the heads-up key counter it
// flies into, as the key sees it.
//
// A small ball that is not inactive touching the key's trigger collects it: one more key held and
// the level recorded as the last key's (one commit), the counter fades in, the key lifts toward
// the viewer and, after a short wait, flies in the plane z = 0 to the point under the counter's
// slot for the new key (it covers the way in 0.8 s), where it lands: the counter fills that slot
// and fades out half a second later. A camera that sees no such point lands it at once.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Camera;
class CircleCollider2D;

// The heads-up key counter, implemented by the UI, registered while its scene lives.
class IChestKeysHud {
 public:
  virtual ~IChestKeysHud() = default;
  virtual void Show() = 0;
  virtual void Hide(float delay) = 0;
  virtual void SetFilledCount(int count, bool instant) = 0;
  // The screen pixel of the slot of key number `keyOrdinal` (1-based).
  virtual Vec2 GetKeyTargetScreenPoint(int keyOrdinal) const = 0;

  static IChestKeysHud* Current();
  static void SetCurrent(IChestKeysHud* hud);
};

class LevelChestKey : public Component {
 public:
  static constexpr const char* TriggerCollect = "collect";
  static constexpr float CollectTransitionDuration = 0.8f;  // seconds
  static constexpr float CollectDistance = 0.75f;           // world units
  static constexpr float LiftDuration = 0.25f;              // seconds
  static constexpr float LiftZ = -3.0f;                     // local z while flying
  static constexpr float CounterHideDelay = 0.5f;           // seconds

  TemplateRef collectEffect;  // spawned where the key was collected
  Ref<Animator> animator;     // its trigger "collect" plays the pick-up

  static void Describe(Fields<LevelChestKey>& f);
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  bool IsCollected() const { return _collected; }
  bool IsFlying() const { return _flying; }

 private:
  void ProcessCollect();
  void Collect();

  bool _collected = false;
  bool _flying = false;
  int _keyOrdinal = 1;
  Ref<Camera> _camera;
  float _collectTransitionDelay = 0.4f;  // seconds
  float _speed = -1.0f;                  // world units a second, fixed on the first frame of flight
};

}  // namespace cf
