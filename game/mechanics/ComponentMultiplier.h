#pragma once
// A multiplier gate ("X3"): every small ball that passes its trigger area becomes `multiplier`
// balls, itself included. The new balls are made a few per frame (at most `spawnLimit` a frame,
// over every ball waiting in the gate's queue), appear around where the ball entered with a
// fifth of its speed, and start in the gate's cooldown, so a gate never multiplies its own
// output. A ball that was counted is ignored by the gate for 0.5 s, or for good when
// `affectBallOnlyOnce` (the default).
//
// However its production is split over frames, a ball passing an xN gate always ends as exactly
// N balls; a ball destroyed before its copies are made still gets them (the queue keeps what it
// needs of the ball, not the ball).
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"
#include "game/mechanics/MathObjectsUtil.h"

namespace cf {

class AudioSource;
class Collider2D;
class CollisionDetectorOnlyEnter;
class SmallBall;
class SmallBallStyle;
class TextMesh;
template <class T>
class Fields;

class ComponentMultiplier : public Component {
 public:
  static constexpr float Cooldown = 0.5f;                 // seconds
  static constexpr float SpawnSpeedFactor = 0.2f;         // of the entering ball's velocity
  static constexpr float SpawnRadius = 0.3f;              // around the entering point
  static constexpr float SpawnGhostSeconds = 0.1f;        // new balls pass through others this long
  static constexpr float EnterPulseSeconds = 0.15f;       // each way
  static constexpr float SpawnGrowSeconds = 0.25f;        // each of the two steps
  static constexpr const char* PanelName = "Multiplier";  // the label's panel

  struct BallCooldown {
    Ref<SmallBall> Ball;
    float TimeLeft = 0.0f;
    BallCooldown() = default;
    BallCooldown(SmallBall* ball, float cooldown);
  };

  static void Describe(Fields<ComponentMultiplier>& f);

  // Designer fields.
  int multiplier = 2;  // balls one passing ball becomes, itself included
  Ref<CollisionDetectorOnlyEnter> collisionDetector;
  Ref<TextMesh> label;
  TemplateRef particleSystem;  // at each new ball, tinted to its colour
  bool affectBallOnlyOnce = true;
  int spawnLimit = 5;           // new balls a frame, all queued balls together
  Ref<AudioSource> spawnSound;  // optional: a chime when a ball is taken in (with the haptic pulse)

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The trigger area's listener.
  void OnAreaEnter(Collider2D* other);
  // Makes up to `limit` queued balls now (`limit` <= 0: spawnLimit). Returns how many were made.
  int AddBalls(int limit);

  // State, for tests and the benchmark.
  int QueuedBalls() const;  // new balls still to be made
  int QueueEntries() const { return static_cast<int>(ballsInQueue.size()); }
  bool IsInCooldown(const SmallBall& ball) const;
  std::size_t CooldownCount() const { return _ballsInCooldown.size(); }
  // Raised with every ball the gate makes.
  Event<SmallBall*> OnBallSpawned;

 private:
  // What the gate needs of a passing ball to make its copies, taken when it entered.
  struct QueuedBall {
    const SmallBallStyle* style = nullptr;
    int layer = 0;
    float z = 0.0f;
    Vec2 position{0.0f};
    Vec2 velocity{0.0f};
    Ref<SceneObject> parent;
    int left = 0;  // new balls still to make
  };
  void AddToCooldown(SmallBall& ball);
  void ForgetCooldownAt(std::size_t i);
  SmallBall* SpawnOne(const QueuedBall& q);
  void ApplyStartAnimation(SmallBall& ball);
  static std::uint64_t Key(ObjectId id) { return (std::uint64_t(id.index) << 32) | id.generation; }

  std::vector<BallCooldown> _ballsInCooldown;
  std::unordered_set<std::uint64_t> _ballsInCooldownIndex;
  std::deque<QueuedBall> ballsInQueue;
  Ref<SceneObject> _multiplierPanel;
  Tween _labelTween;
  GateLabelPlacement _placement;
  float _labelOriginalScale = 1.0f;
  float _lastSoundTime = -1e9f;
};

}  // namespace cf
