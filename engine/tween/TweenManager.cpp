// The tween manager: the node pool, the frame tick, playing a node to a time (loops, delays,
// eases, sequences' timelines), finishing, killing and sweeping.
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenNode.h"

namespace cf {

using namespace tweening;

namespace {

// Plays a scene's tweens from a pool of reusable nodes. Tick hands each running top-level node to
// Advance, which turns elapsed time into a play time for GotoTime; that picks the loop, and
// ApplyLocal eases and writes the value. A sequence goes on through SequenceGoto, which calls
// GotoTime again for its children. Callbacks run in the middle of this and may kill the node, so
// the killed flag is tested after them. Killing only marks a node: Sweep, held back during a tick,
// frees it later. Handles find their manager through a global list of serial numbers.
struct ManagerEntry {
  std::uint32_t serial;
  TweenManager* manager;
};
std::vector<ManagerEntry>& Managers() {
  static std::vector<ManagerEntry> list;
  return list;
}
std::uint32_t g_nextSerial = 0;

}  // namespace

TweenManager::TweenManager(Scene& scene) : _scene(scene) {
  // Pre-increment makes the first serial 1, which leaves 0 to mean "no manager" in FromSerial.
  _serial = ++g_nextSerial;
  Managers().push_back({_serial, this});
  Runtime* rt = Runtime::Current();
  // Only a manager of the running scene hooks itself to the frame; for other scenes Tick has to be
  // called by hand.
  if (rt && rt->ActiveScene() == &scene) {
    _runtime = rt;
    _hook = rt->AfterUpdate.Subscribe([this] {
      const Clock& c = _runtime->GetClock();
      Tick(c.deltaTime, c.unscaledDeltaTime, c.frameCount);
    });
  }
  _lastTickFrame = -1;
}

TweenManager::~TweenManager() {
  // The hook's lambda captures this, so it goes before anything else is torn down.
  _hook.Reset();
  auto& list = Managers();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].manager == this) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

// Handles keep a serial rather than a pointer, so one that outlives its manager gets null here
// instead of a dangling address.
TweenManager* TweenManager::FromSerial(std::uint32_t serial) {
  if (serial == 0) return nullptr;
  for (const ManagerEntry& e : Managers())
    if (e.serial == serial) return e.manager;
  return nullptr;
}

// The generation tells a reused slot from the tween a handle was made for. A killed node is still
// found until Sweep frees it, so callers that care must test killed themselves.
TweenManager::Node* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const {
  if (index >= _nodes.size()) return nullptr;
  Node* n = _nodes[index].get();
  return n->alive && n->generation == generation ? n : nullptr;
}

// Does not compare the manager's serial: the same index and generation can exist in another
// manager, which is why AddToSequence checks the serial as well.
TweenManager::Node* TweenManager::Find(const Tween& t) const {
  return Find(t._index, t._generation);
}

TweenManager::Node& TweenManager::Create(int kind, ObjectId target) {
  std::uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(_nodes.size());
    _nodes.push_back(std::make_unique<Node>());
    _nodes.back()->index = index;
  }
  Node& n = *_nodes[index];
  // The generation must survive the reset below. Back at 1, it could match handles to tweens that
  // used this slot before.
  const std::uint32_t gen = n.generation;
  std::vector<Node::Item> items = std::move(n.items);  // keep the timeline's capacity
  std::vector<Vec3> shake = std::move(n.shake);
  n = Node();
  n.index = index;
  n.generation = gen;
  n.items = std::move(items);
  n.items.clear();
  n.shake = std::move(shake);
  n.shake.clear();
  n.alive = true;
  n.kind = static_cast<Kind>(kind);
  n.target = target;
  // Sequences run linear by default so their children keep their own timing; an ease here would
  // bend the whole timeline.
  if (n.kind == Kind::Sequence || n.kind == Kind::Interval) n.ease = Ease::Linear;
  if (n.kind == Kind::Shake) n.ease = Ease::Linear;
  // Made during a frame that has not been ticked yet: the first advance is in the next frame.
  const Clock* c = Time::Current();
  // If this frame's tick is still to come, skipFrame makes it pass over the node. If the tick has
  // already begun, -1 is enough, since Tick fixed its count beforehand and will not reach the new
  // entry.
  n.skipFrame = c->frameCount != _lastTickFrame ? c->frameCount : -1;
  _active.push_back(index);
  return n;
}

Tween TweenManager::HandleOf(const Node& n) const {
  return Tween(_serial, n.index, n.generation);
}

// Children of a sequence are not counted, so a sequence of five tweens counts as one.
int TweenManager::ActiveCount() const {
  int count = 0;
  for (std::uint32_t i : _active) {
    const Node& n = *_nodes[i];
    if (n.alive && !n.killed && n.parent < 0) ++count;
  }
  return count;
}

void TweenManager::Tick(double deltaTime, double unscaledDeltaTime, std::int64_t frame) {
  // Set before any callback runs, so that Create can tell that this frame's tick has begun.
  _lastTickFrame = frame;
  _ticking = true;
  const std::size_t count = _active.size();  // tweens made by callbacks start next frame
  for (std::size_t i = 0; i < count; ++i) {
    // This reference stays valid when a callback creates tweens: _nodes may grow, but each node
    // lives in its own allocation. _active may be reallocated too, so it is read by index.
    Node& n = *_nodes[_active[i]];
    if (!n.alive || n.killed || n.parent >= 0 || n.paused) continue;
    if (n.skipFrame == frame) continue;
    // A top-level tween whose target or link died ends here without onComplete or onKill.
    if ((n.target.IsSet() && !IsAlive(n.target)) || (n.link.IsSet() && !IsAlive(n.link))) {
      KillQuiet(n);
      continue;
    }
    Advance(n, n.unscaled ? unscaledDeltaTime : deltaTime);
  }
  _ticking = false;
  Sweep();
}

// Time left over after the delay is played at once: with a delay of 1 and 1.25 elapsed, the tween
// is already at 0.25.
void TweenManager::Advance(Node& n, double step) {
  n.elapsed += step;
  if (n.elapsed + kTimeEps < n.delay) return;
  const bool done = GotoTime(n, std::max(0.0, n.elapsed - n.delay));
  if (!n.killed && done) Finish(n);
}

// Moves a node to an absolute play time, delay excluded and loops included, forward or backward.
// Returns true when the node stands at its end and is still alive; the caller then decides what
// completion means, Finish for a top-level node or just onComplete for a child.
bool TweenManager::GotoTime(Node& n, double to, bool endOfLoop) {
  if (!n.started) {
    n.started = true;
    if (n.onStart) {
      n.onStart();
      if (n.killed) return false;
    }
  }
  const double single = n.Single();
  const bool infinite = n.loops < 0;
  if (single <= 0.0) {
    // Nothing to play: straight to the end (a zero-length endless loop ends too, or it never would).
    ApplyLocal(n, infinite ? 0 : n.loops - 1, 0.0, 0.0);
    if (n.killed) return false;
    n.position = 0;
    const bool was = n.reachedEnd;
    n.reachedEnd = true;
    n.completedLoops = infinite ? 1 : n.loops;
    if (n.onUpdate) n.onUpdate();
    if (!was && !n.killed && n.onStepComplete) n.onStepComplete();
    return !n.killed;
  }
  const double total = infinite ? std::numeric_limits<double>::infinity() : single * n.loops;
  if (to > total - kTimeEps) to = total;
  if (to < 0.0) to = 0.0;
  // At the very end this stays on the last loop: three loops of 2 s at time 6 give loop 2 with
  // local time 2, not the start of a loop 3. Time 4.5 gives loop 2 with local time 0.5.
  auto loopIndex = [&](double t) {
    if (!infinite && t >= total) return n.loops - 1;
    return static_cast<int>(std::floor((t + kTimeEps) / single));
  };
  int from = loopIndex(n.position);
  int target = loopIndex(to);
  // Completing an endless loop lands on the end of its loop, not the start of the next one.
  if (endOfLoop && target > 0 && to - target * single <= kTimeEps) --target;
  if (!n.captured && n.kind != Kind::Sequence) from = target;  // first move: nothing to replay
  // Each loop passed is played to its end, so step callbacks fire once per loop and a sequence
  // does not miss the callbacks on its timeline.
  if (target > from) {
    int replayed = 0;
    while (from < target) {
      if (++replayed > kMaxLoopsPerAdvance) break;
      ApplyLocal(n, from, single, single);
      if (n.killed) return false;
      n.completedLoops = from + 1;
      if (n.onStepComplete) {
        n.onStepComplete();
        if (n.killed) return false;
      }
      ++from;
      // A restarting sequence rewinds its timeline before it plays the next loop.
      if (n.kind == Kind::Sequence && n.loopType != LoopType::Yoyo) {
        SequenceGoto(n, 0.0);
        if (n.killed) return false;
      }
    }
  } else if (target < from) {
    n.completedLoops = target;
  }
  // Also taken after the replay limit was hit, so the value lands in the right loop even when
  // loops were left out.
  ApplyLocal(n, target, std::clamp(to - target * single, 0.0, single), single);
  if (n.killed) return false;
  n.position = to;
  if (n.onUpdate) {
    n.onUpdate();
    if (n.killed) return false;
  }
  if (!infinite && to >= total) {
    // reachedEnd keeps the last loop's onStepComplete from firing again while the node stays at
    // its end; moving back before the end clears it.
    if (!n.reachedEnd) {
      n.reachedEnd = true;
      n.completedLoops = n.loops;
      if (n.onStepComplete) {
        n.onStepComplete();
        if (n.killed) return false;
      }
    }
    return true;
  }
  n.reachedEnd = false;
  return false;
}

// Looks the target up on every call, because it may die between frames, but reads the start value
// just once. That happens on the first apply, after any delay, so a tween starts from the value
// found then and not from the one at its creation.
bool TweenManager::CaptureStart(Node& n, Object*& obj) {
  obj = nullptr;
  if (n.target.IsSet()) {
    obj = Resolve(n.target);
    if (!obj) {
      n.skipped = true;
      return false;
    }
  }
  if (n.captured) return true;
  n.captured = true;
  n.start = n.kind == Kind::Function ? (n.get ? n.get() : Vec4(0.0f)) : n.prop.get(*obj);
  switch (n.kind) {
    case Kind::Shake: {
      // Offsets that swing to roughly opposite sides, each turned by up to `randomness` degrees.
      const int count = std::max(2, static_cast<int>(n.vibrato * n.duration));
      n.shake.resize(static_cast<std::size_t>(count));
      float angle = Random::Range(0.0f, 360.0f);
      for (int i = 0; i < count - 1; ++i) {
        if (i > 0) angle += 180.0f + Random::Range(-n.randomness, n.randomness);
        const float fade =
            n.fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count - 1) : 1.0f;
        const float rad = angle * kDeg2Rad;
        const Vec3 dir(std::cos(rad), std::sin(rad), Random::Range(-1.0f, 1.0f));
        n.shake[static_cast<std::size_t>(i)] = dir * n.shakeStrength * fade;
      }
      // The last offset is zero so that the shake ends exactly on its start value.
      n.shake.back() = Vec3(0.0f);
      break;
    }
    case Kind::RotateBy:
      // For this kind end holds Euler angles, not a quaternion; ApplyLocal scales them by the
      // eased progress.
      n.change = n.end;
      break;
    default:
      if (n.prop.slerp) {
        // Multiplying on the right applies the relative turn in the start rotation's own axes.
        if (n.relative) n.end = FromQuat(ToQuat(n.start) * ToQuat(n.end));
      } else {
        if (n.relative) n.end = n.start + n.end;
        n.change = n.end - n.start;
      }
      break;
  }
  return true;
}

void TweenManager::ApplyLocal(Node& n, int loop, double local, double single) {
  // Odd Yoyo loops run in reverse: in loop 1 of a 2 s tween, local time 0.5 shows the value of
  // time 1.5.
  const bool backward = n.loopType == LoopType::Yoyo && (loop % 2) == 1;
  const double t = backward ? single - local : local;
  if (n.kind == Kind::Interval) return;
  // A zero-length tween counts as fully played, so it writes its end value.
  const float frac = single > 0.0 ? static_cast<float>(t / single) : 1.0f;
  const float e = EaseValue(n.ease, frac, n.easeParam, n.easePeriod);
  if (n.kind == Kind::Sequence) {
    // A linear timeline keeps the double time, so long sequences stay exact.
    double p = n.ease == Ease::Linear ? t : static_cast<double>(e) * single;
    if (p > single - kTimeEps) p = single;
    SequenceGoto(n, std::clamp(p, 0.0, single));
    return;
  }
  if (n.skipped) return;
  Object* obj = nullptr;
  if (!CaptureStart(n, obj)) return;
  Vec4 v;
  switch (n.kind) {
    // Walks from offset to offset, starting at zero. With 5 offsets and a progress of 0.5, s is
    // 2.5: halfway between shake[1] and shake[2]. At progress 1 the index is held at 4 and f
    // becomes 1, which gives the closing zero.
    case Kind::Shake: {
      const std::size_t count = n.shake.size();
      const float s = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(count);
      std::size_t i = static_cast<std::size_t>(s);
      if (i >= count) i = count - 1;
      const Vec3 a = i == 0 ? Vec3(0.0f) : n.shake[i - 1];
      const Vec3 b = n.shake[i];
      const float f = std::clamp(s - static_cast<float>(i), 0.0f, 1.0f);
      v = n.start + Vec4(a + (b - a) * f, 0.0f);
      break;
    }
    case Kind::RotateBy:
      // The angles are scaled before they become a quaternion, so 720 degrees really turns twice;
      // a slerp between two rotations could not.
      v = FromQuat(ToQuat(n.start) * math::Euler(Vec3(n.change) * e));
      break;
    default: {
      float k = e;
      // Each loop goes on from where the last one ended: with start 0, change 3, loop 2 and e 0.5,
      // k is 2.5 and the value 7.5.
      if (n.loopType == LoopType::Incremental) k += static_cast<float>(loop);
      if (n.prop.slerp)
        v = FromQuat(glm::slerp(ToQuat(n.start), ToQuat(n.end), k));
      else
        v = n.start + n.change * k;
      break;
    }
  }
  if (n.kind == Kind::Function) {
    if (n.set) n.set(v);
  } else {
    n.prop.set(*obj, v);
  }
}

// Moves the timeline to p. The items cannot change under these loops when callbacks run, since
// AddToSequence refuses a sequence that has started.
void TweenManager::SequenceGoto(Node& n, double p) {
  if (!n.sorted) {
    // A stable sort keeps items with equal times in the order they were added.
    std::stable_sort(n.items.begin(), n.items.end(),
                     [](const Node::Item& a, const Node::Item& b) { return a.at < b.at; });
    n.sorted = true;
  }
  const double prev = n.seqPos;
  n.seqPos = p;
  const std::size_t count = n.items.size();
  // Equality counts as forward, so the first move to 0 fires callbacks placed at 0.
  if (p >= prev) {
    for (std::size_t i = 0; i < count; ++i) {
      Node::Item& it = n.items[i];
      if (it.child < 0) {
        if (!it.fired && it.at <= p + kTimeEps) {
          it.fired = true;
          if (it.callback) {
            it.callback();
            if (n.killed) return;
          }
        }
        continue;
      }
      Node& c = *_nodes[static_cast<std::size_t>(it.child)];
      if (c.skipped || c.killed) continue;
      // Child time: with the child at 1, a delay of 0.5 and p at 2, it has played 0.5 s.
      double ct = p - it.at - c.delay;
      if (ct < -kTimeEps) continue;
      const double len = c.Length() - c.delay;
      ct = ct > len - kTimeEps ? len : std::max(0.0, ct);
      // A child resting at its end is not written again, so it does not fight a later child on the
      // same property. The started test still lets a zero-length child run once.
      if (c.started && c.position == ct) continue;
      const bool was = c.reachedEnd;
      const bool done = GotoTime(c, ct);
      if (n.killed) return;
      if (done && !was && c.onComplete) {
        c.onComplete();
        if (n.killed) return;
      }
    }
  } else {
    // Backward, the items are undone last to first, so when several children drive one property
    // the earliest one writes last and its value stands.
    for (std::size_t i = count; i-- > 0;) {
      Node::Item& it = n.items[i];
      if (it.child < 0) {
        if (it.at > p + kTimeEps) it.fired = false;  // passing forward again fires it again
        continue;
      }
      Node& c = *_nodes[static_cast<std::size_t>(it.child)];
      if (!c.started || c.skipped || c.killed) continue;
      const double ct = std::clamp(p - it.at - c.delay, 0.0, c.Length() - c.delay);
      if (c.position == ct) continue;
      GotoTime(c, ct);
      if (n.killed) return;
    }
  }
}

void TweenManager::Finish(Node& n) {
  if (n.killed || n.finishing) return;
  // Set before onComplete, so a callback that completes or kills its own tween does not start this
  // again.
  n.finishing = true;
  if (n.onComplete) n.onComplete();
  if (n.killed) return;
  n.killed = true;
  if (n.onKill) n.onKill();
}

void TweenManager::CompleteNode(Node& n) {
  if (n.killed || n.finishing) return;
  if (n.parent >= 0) return;  // nested tweens follow their sequence
  const double single = n.Single();
  double to;
  if (n.loops < 0) {
    const int loop = single > 0.0 ? static_cast<int>(std::floor(n.position / single)) : 0;
    to = (loop + 1) * single;
  } else {
    to = single * n.loops;
  }
  n.elapsed = n.delay + to;
  GotoTime(n, to, true);
  Finish(n);
}

// A nested tween is only marked skipped: its sequence keeps its length and plays on without it.
// During onComplete, a kill that asks for completion becomes a plain kill.
void TweenManager::KillNode(Node& n, bool complete) {
  if (!n.alive || n.killed) return;
  if (n.parent >= 0) {
    n.skipped = true;
    return;
  }
  if (complete && !n.finishing) {
    CompleteNode(n);
    return;
  }
  n.killed = true;
  if (n.onKill) n.onKill();
}

void TweenManager::KillQuiet(Node& n) {
  n.killed = true;
}

int TweenManager::KillTarget(ObjectId id, bool complete) {
  int count = 0;
  // Searches the whole pool and not _active, because nested tweens drop out of that list at the
  // next sweep. They are skipped but not counted.
  for (std::size_t i = 0; i < _nodes.size(); ++i) {
    Node& n = *_nodes[i];
    if (!n.alive || n.killed || !(n.target == id || n.link == id)) continue;
    if (n.parent >= 0) {
      n.skipped = true;
      continue;
    }
    KillNode(n, complete);
    ++count;
  }
  // Sweep compacts _active, which would shift entries under Tick's loop, so during a tick it is
  // left to the end.
  if (!_ticking) Sweep();
  return count;
}

int TweenManager::KillEverything(bool complete) {
  int count = 0;
  // The size is fixed first, so tweens that the kill callbacks create are left running.
  const std::size_t size = _active.size();
  for (std::size_t i = 0; i < size; ++i) {
    Node& n = *_nodes[_active[i]];
    if (!n.alive || n.killed || n.parent >= 0) continue;
    KillNode(n, complete);
    ++count;
  }
  if (!_ticking) Sweep();
  return count;
}

bool TweenManager::AddToSequence(Node& seq, Tween child, double at, bool advanceEnd) {
  if (seq.started) {
    Log::Error("A sequence cannot change once it has started playing");
    return false;
  }
  Node* c = Find(child);
  if (!c || c->killed || child._manager != _serial) {
    Log::Error("Only live tweens of the same scene can be added to a sequence");
    return false;
  }
  if (c->started || c->parent >= 0 || c == &seq) {
    Log::Error("A tween added to a sequence must be new and in no other sequence");
    return false;
  }
  if (c->loops < 0) {
    Log::Error("A tween inside a sequence cannot loop forever; it plays once");
    c->loops = 1;
  }
  // From now on Tick passes over the child and Sweep drops it from _active; the sequence drives it
  // and frees it.
  c->parent = static_cast<std::int32_t>(seq.index);
  Node::Item it;
  it.at = at;
  it.child = static_cast<std::int32_t>(c->index);
  it.order = seq.nextOrder++;
  seq.items.push_back(std::move(it));
  seq.sorted = false;
  seq.lastStart = at;
  // The length includes delay and loops: added at 1 with a delay of 0.5 and two loops of 1 s, the
  // child ends at 3.5.
  const double end = at + c->Length();
  if (advanceEnd || end > seq.seqDuration) seq.seqDuration = std::max(seq.seqDuration, end);
  return true;
}

// Frees a sequence's children first, as they are no longer in _active and nothing else would
// return them to the pool.
void TweenManager::Free(Node& n) {
  for (Node::Item& it : n.items)
    if (it.child >= 0) Free(*_nodes[static_cast<std::size_t>(it.child)]);
  n.alive = false;
  n.killed = true;
  // Makes every handle to this tween stale, even before the slot is reused.
  ++n.generation;
  n.get = nullptr;
  n.set = nullptr;
  // Dropping the callbacks now releases what they captured, instead of holding it until the slot
  // is used again.
  n.onStart = n.onUpdate = n.onStepComplete = n.onComplete = n.onKill = nullptr;
  for (Node::Item& it : n.items) it.callback = nullptr;
  n.items.clear();
  _free.push_back(n.index);
}

// Compacts the list in place and keeps its order, so the remaining tweens still update in the
// order they were made.
void TweenManager::Sweep() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < _active.size(); ++r) {
    const std::uint32_t i = _active[r];
    Node& n = *_nodes[i];
    // Catches a child that was freed with its sequence earlier in this same pass; without it, the
    // slot could enter the free list twice.
    if (!n.alive) continue;
    if (n.parent >= 0) continue;  // its sequence owns it now
    if (n.killed) {
      Free(n);
      continue;
    }
    _active[w++] = i;
  }
  _active.resize(w);
}

}  // namespace cf
