#pragma once
// Tweens: a value that moves from where it is to an end value over a duration, along an easing
// curve, on the scene's frame clock.
//
//   Tweens::LocalMoveY(holder, 1.0f, 0.2f).SetEase(Ease::OutCirc);
//   Sequence s = Tweens::NewSequence();
//   s.Append(Tweens::Scale(t, 0.5f, 0.1f)).Join(Tweens::Fade(...)).AppendInterval(0.3f)
//    .AppendCallback([] { ... });
//
// Timing. Tweens advance once per frame, after Update (the runtime's AfterUpdate hook), by the
// scaled frame time (or the unscaled one, SetUnscaledTime). A tween created during a frame first
// advances in the next frame, so a 1 s tween started at clock time T ends at exactly T + 1; in
// headless runs with the deterministic clock every run repeats. A tween captures its start value
// when it first moves (after its delay); inside a sequence, when the sequence reaches it. Time left
// over when a tween ends inside a frame is not lost: loops and the later parts of a sequence get it.
//
// Targets are weak. A tween on a transform or component holds the object's id; once that object
// is destroyed the tween dies quietly (no callback runs). Value tweens driven through functions
// have no target: link them (SetLink) to the object whose state they change. Every tween of a
// scene dies with the scene.
//
// Callbacks: OnStart when the tween first moves (after its delay), OnUpdate after every advance,
// OnStepComplete at the end of each loop, OnComplete when it reaches its end (by itself or by
// Complete()), OnKill when it stops for any reason but the loss of its target (after OnComplete
// when both run). Kill() runs OnKill only; Kill(true) completes first. Nested tweens of a sequence
// get OnStart, OnUpdate, OnStepComplete and OnComplete as the sequence plays them.
//
// Handles are small values; a handle of a tween that ended reads as inactive (IsActive false) and
// every call on it does nothing.
#include <cstdint>
#include <functional>

#include "engine/math/Math.h"
#include "engine/scene/ObjectId.h"
#include "engine/tween/Ease.h"

namespace cf {

class Object;
class Scene;
class Transform;

enum class LoopType {
  Restart = 0,      // each loop starts again from the start value
  Yoyo = 1,         // back and forth: odd loops play backwards
  Incremental = 2,  // each loop continues from where the last one ended (plain tweens only)
};

// A property of an object that tweens can drive, as up to four floats. `get` and `set` receive
// the tween's target, which is always alive when they are called. `slerp` interpolates the four
// floats as a quaternion (x, y, z, w).
struct TweenProperty {
  int size = 1;
  Vec4 (*get)(Object& target) = nullptr;
  void (*set)(Object& target, const Vec4& value) = nullptr;
  bool slerp = false;
};

class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  // Active, not paused, and past its delay.
  bool IsPlaying() const;
  // One loop's duration, or every loop's when `includeLoops` (negative for infinite loops).
  // A sequence's duration is known once it is built.
  float Duration(bool includeLoops = true) const;
  // Seconds played since the delay ended (loops included).
  float Elapsed() const;
  int CompletedLoops() const;

  // Settings; they take effect only before the tween first moves (the delay may change later).
  Tween& SetEase(Ease ease, float overshootOrAmplitude = -1.0f, float period = 0.0f);
  Tween& SetDelay(float seconds);
  // `loops` plays in total (1 = once); -1 loops forever. Nested tweens cannot loop forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetUnscaledTime(bool unscaled = true);
  // The tween dies quietly when `owner` is destroyed (in addition to its target).
  Tween& SetLink(const Object* owner);

  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnStepComplete(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);

  void Pause();
  void Play();
  // Stops the tween where it is; with `complete` it first jumps to its end (see Complete).
  void Kill(bool complete = false);
  // Jumps to the end and completes: the end value of the last loop, or for a tween that loops
  // forever the end of its current loop.
  void Complete();

  std::uint64_t Key() const { return (std::uint64_t(_index) << 32) | _generation; }
  friend bool operator==(const Tween& a, const Tween& b) {
    return a._manager == b._manager && a._index == b._index && a._generation == b._generation;
  }

 protected:
  friend class TweenManager;
  Tween(std::uint32_t manager, std::uint32_t index, std::uint32_t generation)
      : _manager(manager), _index(index), _generation(generation) {}
  std::uint32_t _manager = 0;
  std::uint32_t _index = 0;
  std::uint32_t _generation = 0;
};

// A timeline of tweens, intervals and callbacks, itself a tween (ease, delay, loops, callbacks).
// Tweens added to a sequence are owned by it and must not have moved yet. A sequence is built
// before it first moves; additions after that are refused with a logged error.
class Sequence : public Tween {
 public:
  Sequence() = default;
  // At the end of the timeline.
  Sequence& Append(Tween t);
  // At the start time of the most recently appended, joined or inserted tween.
  Sequence& Join(Tween t);
  Sequence& Insert(float atSeconds, Tween t);
  Sequence& AppendInterval(float seconds);
  // Shifts everything already in the sequence later by `seconds`.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  friend class TweenManager;
  using Tween::Tween;
};

// Factories. Each tween belongs to the scene of its target (value tweens: the active scene).
class Tweens {
 public:
  // Any property of a live object.
  static Tween ToProperty(Object& target, const TweenProperty& property, const Vec4& end, float duration);

  // Values through functions (no target: link them, see SetLink).
  static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  static Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
  static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
  static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  // A value run from `from` to `to`, handed to `onValue` after every advance.
  static Tween Value(float from, float to, float duration, std::function<void(float)> onValue);

  // Transforms (the target is the transform's object).
  static Tween Move(Transform& t, Vec3 end, float duration);
  static Tween MoveX(Transform& t, float end, float duration);
  static Tween MoveY(Transform& t, float end, float duration);
  static Tween MoveZ(Transform& t, float end, float duration);
  static Tween LocalMove(Transform& t, Vec3 end, float duration);
  static Tween LocalMoveX(Transform& t, float end, float duration);
  static Tween LocalMoveY(Transform& t, float end, float duration);
  static Tween LocalMoveZ(Transform& t, float end, float duration);
  // Shortest way to the end rotation.
  static Tween Rotate(Transform& t, const Quat& end, float duration);
  static Tween LocalRotate(Transform& t, const Quat& end, float duration);
  // Turns by Euler degrees about the object's own axes, the whole way round if asked (spins).
  static Tween LocalRotateBy(Transform& t, Vec3 eulerDegrees, float duration);
  static Tween Scale(Transform& t, Vec3 end, float duration);
  static Tween Scale(Transform& t, float uniformEnd, float duration);
  static Tween ScaleX(Transform& t, float end, float duration);
  static Tween ScaleY(Transform& t, float end, float duration);
  static Tween ScaleZ(Transform& t, float end, float duration);
  // Shakes the local position around where it is when the shake starts and ends there.
  // `vibrato`: direction changes per second; `randomness`: 0-180 degrees of deviation from the
  // opposite of the last direction; `fadeOut`: the offsets shrink to zero over the duration.
  // The ease defaults to Linear.
  static Tween ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                             float randomness = 90.0f, bool fadeOut = true);
  static Tween ShakePosition(Transform& t, float duration, float strength, int vibrato = 10,
                             float randomness = 90.0f, bool fadeOut = true);

  // An empty tween that only takes time (waits, callbacks on completion).
  static Tween Delay(float seconds);
  static Sequence NewSequence();

  // Kills every tween whose target or link is `target` (nested ones are skipped from then on).
  // Returns how many top-level tweens stopped.
  static int Kill(const Object& target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false);
  // Kills every tween of the active scene.
  static int KillAll(bool complete = false);
  // Top-level tweens running in the active scene.
  static int ActiveCount();
};

}  // namespace cf
