#pragma once
// Inside the tweens: a tween node as the manager keeps it. Shared by the manager (TweenManager.cpp),
// the handles and sequences (Tween.cpp) and the factories (Tweens.cpp); game code never sees it.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace cf {
namespace tweening {

enum class Kind : std::uint8_t { Property, Function, Shake, RotateBy, Sequence, Interval };

// A tween that loops many times inside one frame (a tiny loop and a long stall) stops replaying
// loops one by one after this many and jumps to where it should be.
inline constexpr int kMaxLoopsPerAdvance = 100000;
// Frame times summed in floating point land a hair short of round values (30 frames of 1/60 s make
// 0.49999999999999994 s); times this close to a boundary count as having reached it.
inline constexpr double kTimeEps = 1e-7;

inline Vec4 FromQuat(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}

}  // namespace tweening

struct TweenManager::Node {
  struct Item {
    double at = 0;
    std::int32_t child = -1;  // node index, or -1 for a callback
    std::function<void()> callback;
    bool fired = false;
    int order = 0;
  };

  std::uint32_t index = 0;
  std::uint32_t generation = 1;
  bool alive = false;
  bool killed = false;
  bool finishing = false;
  bool skipped = false;  // nested: target gone or killed; the sequence plays on without it
  tweening::Kind kind = tweening::Kind::Function;
  ObjectId target;
  ObjectId link;
  TweenProperty prop;
  std::function<Vec4()> get;
  std::function<void(const Vec4&)> set;
  Vec4 start{0.0f}, end{0.0f}, change{0.0f};
  bool captured = false;
  bool relative = false;

  Vec3 shakeStrength{0.0f};
  int vibrato = 10;
  float randomness = 90.0f;
  bool fadeOut = true;
  std::vector<Vec3> shake;

  double duration = 0;
  double delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  float easeParam = -1.0f;
  float easePeriod = 0.0f;
  bool unscaled = false;
  bool paused = false;
  bool started = false;
  bool reachedEnd = false;
  double elapsed = 0;   // top level: seconds advanced, delay included
  double position = 0;  // seconds played after the delay, loops included
  int completedLoops = 0;
  std::int64_t skipFrame = -1;
  std::int32_t parent = -1;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  std::vector<Item> items;
  double seqDuration = 0;
  double lastStart = 0;
  double seqPos = 0;
  bool sorted = false;
  int nextOrder = 0;

  double Single() const { return kind == tweening::Kind::Sequence ? seqDuration : duration; }
  // The time this node takes inside a sequence: its delay and every loop.
  double Length() const { return delay + Single() * (loops < 0 ? 1 : loops); }
};

}  // namespace cf
