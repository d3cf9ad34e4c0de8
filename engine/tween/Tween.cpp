#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace cf {

namespace {

enum class Kind : std::uint8_t { Property, Function, Shake, RotateBy, Sequence, Interval };

// A tween that loops many times inside one frame (a tiny loop and a long stall) stops replaying
// loops one by one after this many and jumps to where it should be.
constexpr int kMaxLoopsPerAdvance = 100000;
// Frame times summed in floating point land a hair short of round values (30 frames of 1/60 s make
// 0.49999999999999994 s); times this close to a boundary count as having reached it.
constexpr double kTimeEps = 1e-7;

struct ManagerEntry {
  std::uint32_t serial;
  TweenManager* manager;
};
std::vector<ManagerEntry>& Managers() {
  static std::vector<ManagerEntry> list;
  return list;
}
std::uint32_t g_nextSerial = 0;

Vec4 FromQuat(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
Quat ToQuat(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}

Transform& TransformOf(Object& o) {
  return static_cast<SceneObject&>(o).GetTransform();
}

// Properties of transforms. Targets are scene objects.
Vec4 GetPosition(Object& o) {
  return Vec4(TransformOf(o).Position(), 0.0f);
}
void SetPosition(Object& o, const Vec4& v) {
  TransformOf(o).SetPosition(Vec3(v));
}
Vec4 GetLocalPosition(Object& o) {
  return Vec4(TransformOf(o).LocalPosition(), 0.0f);
}
void SetLocalPosition(Object& o, const Vec4& v) {
  TransformOf(o).SetLocalPosition(Vec3(v));
}
Vec4 GetLocalScale(Object& o) {
  return Vec4(TransformOf(o).LocalScale(), 0.0f);
}
void SetLocalScale(Object& o, const Vec4& v) {
  TransformOf(o).SetLocalScale(Vec3(v));
}
Vec4 GetRotation(Object& o) {
  return FromQuat(TransformOf(o).Rotation());
}
void SetRotation(Object& o, const Vec4& v) {
  TransformOf(o).SetRotation(glm::normalize(ToQuat(v)));
}
Vec4 GetLocalRotation(Object& o) {
  return FromQuat(TransformOf(o).LocalRotation());
}
void SetLocalRotation(Object& o, const Vec4& v) {
  TransformOf(o).SetLocalRotation(glm::normalize(ToQuat(v)));
}

template <int Axis>
Vec4 GetPositionAxis(Object& o) {
  return Vec4(TransformOf(o).Position()[Axis], 0, 0, 0);
}
template <int Axis>
void SetPositionAxis(Object& o, const Vec4& v) {
  Vec3 p = TransformOf(o).Position();
  p[Axis] = v.x;
  TransformOf(o).SetPosition(p);
}
template <int Axis>
Vec4 GetLocalPositionAxis(Object& o) {
  return Vec4(TransformOf(o).LocalPosition()[Axis], 0, 0, 0);
}
template <int Axis>
void SetLocalPositionAxis(Object& o, const Vec4& v) {
  Vec3 p = TransformOf(o).LocalPosition();
  p[Axis] = v.x;
  TransformOf(o).SetLocalPosition(p);
}
template <int Axis>
Vec4 GetScaleAxis(Object& o) {
  return Vec4(TransformOf(o).LocalScale()[Axis], 0, 0, 0);
}
template <int Axis>
void SetScaleAxis(Object& o, const Vec4& v) {
  Vec3 s = TransformOf(o).LocalScale();
  s[Axis] = v.x;
  TransformOf(o).SetLocalScale(s);
}

const TweenProperty kPosition{3, &GetPosition, &SetPosition};
const TweenProperty kPositionAxis[3] = {{1, &GetPositionAxis<0>, &SetPositionAxis<0>},
                                        {1, &GetPositionAxis<1>, &SetPositionAxis<1>},
                                        {1, &GetPositionAxis<2>, &SetPositionAxis<2>}};
const TweenProperty kLocalPosition{3, &GetLocalPosition, &SetLocalPosition};
const TweenProperty kLocalPositionAxis[3] = {{1, &GetLocalPositionAxis<0>, &SetLocalPositionAxis<0>},
                                             {1, &GetLocalPositionAxis<1>, &SetLocalPositionAxis<1>},
                                             {1, &GetLocalPositionAxis<2>, &SetLocalPositionAxis<2>}};
const TweenProperty kLocalScale{3, &GetLocalScale, &SetLocalScale};
const TweenProperty kScaleAxis[3] = {{1, &GetScaleAxis<0>, &SetScaleAxis<0>},
                                     {1, &GetScaleAxis<1>, &SetScaleAxis<1>},
                                     {1, &GetScaleAxis<2>, &SetScaleAxis<2>}};
const TweenProperty kRotation{4, &GetRotation, &SetRotation, true};
const TweenProperty kLocalRotation{4, &GetLocalRotation, &SetLocalRotation, true};

Scene& SceneOf(const Object& target) {
  if (auto* so = dynamic_cast<const SceneObject*>(&target)) return *so->GetScene();
  if (auto* c = dynamic_cast<const Component*>(&target)) return *c->GetScene();
  throw std::logic_error("a tween target must be a scene object or a component");
}

Scene& ActiveScene() {
  Runtime* rt = Runtime::Current();
  if (!rt || !rt->ActiveScene()) throw std::logic_error("tweens need a running scene");
  return *rt->ActiveScene();
}

}  // namespace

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
  Kind kind = Kind::Function;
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

  double Single() const { return kind == Kind::Sequence ? seqDuration : duration; }
  // The time this node takes inside a sequence: its delay and every loop.
  double Length() const { return delay + Single() * (loops < 0 ? 1 : loops); }
};

// ---- manager ----

TweenManager::TweenManager(Scene& scene) : _scene(scene) {
  _serial = ++g_nextSerial;
  Managers().push_back({_serial, this});
  Runtime* rt = Runtime::Current();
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
  _hook.Reset();
  auto& list = Managers();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].manager == this) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

TweenManager* TweenManager::FromSerial(std::uint32_t serial) {
  if (serial == 0) return nullptr;
  for (const ManagerEntry& e : Managers())
    if (e.serial == serial) return e.manager;
  return nullptr;
}

TweenManager::Node* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const {
  if (index >= _nodes.size()) return nullptr;
  Node* n = _nodes[index].get();
  return n->alive && n->generation == generation ? n : nullptr;
}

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
  if (n.kind == Kind::Sequence || n.kind == Kind::Interval) n.ease = Ease::Linear;
  if (n.kind == Kind::Shake) n.ease = Ease::Linear;
  // Made during a frame that has not been ticked yet: the first advance is in the next frame.
  const Clock* c = Time::Current();
  n.skipFrame = c->frameCount != _lastTickFrame ? c->frameCount : -1;
  _active.push_back(index);
  return n;
}

Tween TweenManager::HandleOf(const Node& n) const {
  return Tween(_serial, n.index, n.generation);
}

int TweenManager::ActiveCount() const {
  int count = 0;
  for (std::uint32_t i : _active) {
    const Node& n = *_nodes[i];
    if (n.alive && !n.killed && n.parent < 0) ++count;
  }
  return count;
}

void TweenManager::Tick(double deltaTime, double unscaledDeltaTime, std::int64_t frame) {
  _lastTickFrame = frame;
  _ticking = true;
  const std::size_t count = _active.size();  // tweens made by callbacks start next frame
  for (std::size_t i = 0; i < count; ++i) {
    Node& n = *_nodes[_active[i]];
    if (!n.alive || n.killed || n.parent >= 0 || n.paused) continue;
    if (n.skipFrame == frame) continue;
    if ((n.target.IsSet() && !IsAlive(n.target)) || (n.link.IsSet() && !IsAlive(n.link))) {
      KillQuiet(n);
      continue;
    }
    Advance(n, n.unscaled ? unscaledDeltaTime : deltaTime);
  }
  _ticking = false;
  Sweep();
}

void TweenManager::Advance(Node& n, double step) {
  n.elapsed += step;
  if (n.elapsed + kTimeEps < n.delay) return;
  const bool done = GotoTime(n, std::max(0.0, n.elapsed - n.delay));
  if (!n.killed && done) Finish(n);
}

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
  auto loopIndex = [&](double t) {
    if (!infinite && t >= total) return n.loops - 1;
    return static_cast<int>(std::floor((t + kTimeEps) / single));
  };
  int from = loopIndex(n.position);
  int target = loopIndex(to);
  // Completing an endless loop lands on the end of its loop, not the start of the next one.
  if (endOfLoop && target > 0 && to - target * single <= kTimeEps) --target;
  if (!n.captured && n.kind != Kind::Sequence) from = target;  // first move: nothing to replay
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
  ApplyLocal(n, target, std::clamp(to - target * single, 0.0, single), single);
  if (n.killed) return false;
  n.position = to;
  if (n.onUpdate) {
    n.onUpdate();
    if (n.killed) return false;
  }
  if (!infinite && to >= total) {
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
      n.shake.back() = Vec3(0.0f);
      break;
    }
    case Kind::RotateBy:
      n.change = n.end;
      break;
    default:
      if (n.prop.slerp) {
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
  const bool backward = n.loopType == LoopType::Yoyo && (loop % 2) == 1;
  const double t = backward ? single - local : local;
  if (n.kind == Kind::Interval) return;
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
      v = FromQuat(ToQuat(n.start) * math::Euler(Vec3(n.change) * e));
      break;
    default: {
      float k = e;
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

void TweenManager::SequenceGoto(Node& n, double p) {
  if (!n.sorted) {
    std::stable_sort(n.items.begin(), n.items.end(),
                     [](const Node::Item& a, const Node::Item& b) { return a.at < b.at; });
    n.sorted = true;
  }
  const double prev = n.seqPos;
  n.seqPos = p;
  const std::size_t count = n.items.size();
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
      double ct = p - it.at - c.delay;
      if (ct < -kTimeEps) continue;
      const double len = c.Length() - c.delay;
      ct = ct > len - kTimeEps ? len : std::max(0.0, ct);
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
  if (!_ticking) Sweep();
  return count;
}

int TweenManager::KillEverything(bool complete) {
  int count = 0;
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
  c->parent = static_cast<std::int32_t>(seq.index);
  Node::Item it;
  it.at = at;
  it.child = static_cast<std::int32_t>(c->index);
  it.order = seq.nextOrder++;
  seq.items.push_back(std::move(it));
  seq.sorted = false;
  seq.lastStart = at;
  const double end = at + c->Length();
  if (advanceEnd || end > seq.seqDuration) seq.seqDuration = std::max(seq.seqDuration, end);
  return true;
}

void TweenManager::Free(Node& n) {
  for (Node::Item& it : n.items)
    if (it.child >= 0) Free(*_nodes[static_cast<std::size_t>(it.child)]);
  n.alive = false;
  n.killed = true;
  ++n.generation;
  n.get = nullptr;
  n.set = nullptr;
  n.onStart = n.onUpdate = n.onStepComplete = n.onComplete = n.onKill = nullptr;
  for (Node::Item& it : n.items) it.callback = nullptr;
  n.items.clear();
  _free.push_back(n.index);
}

void TweenManager::Sweep() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < _active.size(); ++r) {
    const std::uint32_t i = _active[r];
    Node& n = *_nodes[i];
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

// ---- handles ----

bool Tween::IsActive() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  if (!m) return false;
  TweenManager::Node* n = m->Find(*this);
  return n && !n->killed && !n->skipped;
}

bool Tween::IsPlaying() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  return n && !n->killed && !n->skipped && !n->paused && n->started;
}

float Tween::Duration(bool includeLoops) const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  if (!n) return 0.0f;
  if (!includeLoops) return static_cast<float>(n->Single());
  if (n->loops < 0) return -1.0f;
  return static_cast<float>(n->Single() * n->loops);
}

float Tween::Elapsed() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  return n ? static_cast<float>(n->position) : 0.0f;
}

int Tween::CompletedLoops() const {
  TweenManager* m = TweenManager::FromSerial(_manager);
  TweenManager::Node* n = m ? m->Find(*this) : nullptr;
  return n ? n->completedLoops : 0;
}

#define CF_TWEEN_NODE_OR_RETURN(...)                      \
  TweenManager* m_ = TweenManager::FromSerial(_manager);  \
  TweenManager::Node* n = m_ ? m_->Find(*this) : nullptr; \
  if (!n || n->killed) return __VA_ARGS__;

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->ease = ease;
  n->easeParam = overshootOrAmplitude;
  n->easePeriod = period;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->parent >= 0) {
    Log::Error("Set a tween's delay before adding it to a sequence");
    return *this;
  }
  n->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->parent >= 0 || n->started) {
    Log::Error("Set a tween's loops before it plays and before adding it to a sequence");
    return *this;
  }
  n->loops = loops < 0 ? -1 : std::max(1, loops);
  n->loopType = type;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->relative = relative;
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetLink(const Object* owner) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->link = owner ? owner->Id() : ObjectId{};
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onStart = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onStepComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  n->onKill = std::move(fn);
  return *this;
}

void Tween::Pause() {
  CF_TWEEN_NODE_OR_RETURN()
  n->paused = true;
}
void Tween::Play() {
  CF_TWEEN_NODE_OR_RETURN()
  n->paused = false;
}
void Tween::Kill(bool complete) {
  CF_TWEEN_NODE_OR_RETURN()
  m_->KillNode(*n, complete);
  if (!m_->_ticking) m_->Sweep();
}
void Tween::Complete() {
  CF_TWEEN_NODE_OR_RETURN()
  m_->CompleteNode(*n);
  if (!m_->_ticking) m_->Sweep();
}

// ---- sequences ----

Sequence& Sequence::Append(Tween t) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  m_->AddToSequence(*n, t, n->seqDuration, true);
  return *this;
}
Sequence& Sequence::Join(Tween t) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  m_->AddToSequence(*n, t, n->lastStart, false);
  return *this;
}
Sequence& Sequence::Insert(float atSeconds, Tween t) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  m_->AddToSequence(*n, t, std::max(0.0f, atSeconds), false);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->started) {
    Log::Error("A sequence cannot change once it has started playing");
    return *this;
  }
  n->seqDuration += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->started) {
    Log::Error("A sequence cannot change once it has started playing");
    return *this;
  }
  const double s = std::max(0.0f, seconds);
  for (auto& it : n->items) it.at += s;
  n->seqDuration += s;
  n->lastStart += s;
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  return InsertCallback(static_cast<float>(n->seqDuration), std::move(fn));
}
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  CF_TWEEN_NODE_OR_RETURN(*this)
  if (n->started) {
    Log::Error("A sequence cannot change once it has started playing");
    return *this;
  }
  TweenManager::Node::Item it;
  it.at = std::max(0.0f, atSeconds);
  it.callback = std::move(fn);
  it.order = n->nextOrder++;
  n->seqDuration = std::max(n->seqDuration, it.at);
  n->items.push_back(std::move(it));
  n->sorted = false;
  return *this;
}

#undef CF_TWEEN_NODE_OR_RETURN

// ---- factories ----

Tween TweenManager::MakeFunction(std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                                 const Vec4& end, float duration) {
  Node& n = Create(static_cast<int>(Kind::Function), ObjectId{});
  n.get = std::move(get);
  n.set = std::move(set);
  n.end = end;
  n.duration = std::max(0.0f, duration);
  return HandleOf(n);
}

namespace {
Tween MakeFunction(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& end,
                   float duration) {
  return TweenManager::Of(ActiveScene()).MakeFunction(std::move(get), std::move(set), end, duration);
}
}  // namespace

Tween Tweens::ToProperty(Object& target, const TweenProperty& property, const Vec4& end, float duration) {
  TweenManager& m = TweenManager::Of(SceneOf(target));
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Property), target.Id());
  n.prop = property;
  n.end = end;
  n.duration = std::max(0.0f, duration);
  return m.HandleOf(n);
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return MakeFunction([g = std::move(get)] { return Vec4(g ? g() : 0.0f, 0, 0, 0); },
                      [s = std::move(set)](const Vec4& v) {
                        if (s) s(v.x);
                      },
                      Vec4(end, 0, 0, 0), duration);
}
Tween Tweens::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
  return MakeFunction([g = std::move(get)] { return g ? Vec4(g(), 0, 0) : Vec4(0.0f); },
                      [s = std::move(set)](const Vec4& v) {
                        if (s) s(Vec2(v));
                      },
                      Vec4(end, 0, 0), duration);
}
Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return MakeFunction([g = std::move(get)] { return g ? Vec4(g(), 0) : Vec4(0.0f); },
                      [s = std::move(set)](const Vec4& v) {
                        if (s) s(Vec3(v));
                      },
                      Vec4(end, 0), duration);
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return MakeFunction([g = std::move(get)] { return g ? g().ToVec4() : Vec4(1.0f); },
                      [s = std::move(set)](const Vec4& v) {
                        if (s) s(Color(v.x, v.y, v.z, v.w));
                      },
                      end.ToVec4(), duration);
}
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
  return MakeFunction([from] { return Vec4(from, 0, 0, 0); },
                      [s = std::move(onValue)](const Vec4& v) {
                        if (s) s(v.x);
                      },
                      Vec4(to, 0, 0, 0), duration);
}

Tween Tweens::Move(Transform& t, Vec3 end, float d) {
  return ToProperty(*t.GetObject(), kPosition, Vec4(end, 0), d);
}
Tween Tweens::MoveX(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kPositionAxis[0], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::MoveY(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kPositionAxis[1], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::MoveZ(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kPositionAxis[2], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::LocalMove(Transform& t, Vec3 end, float d) {
  return ToProperty(*t.GetObject(), kLocalPosition, Vec4(end, 0), d);
}
Tween Tweens::LocalMoveX(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kLocalPositionAxis[0], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::LocalMoveY(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kLocalPositionAxis[1], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::LocalMoveZ(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kLocalPositionAxis[2], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::Rotate(Transform& t, const Quat& end, float d) {
  return ToProperty(*t.GetObject(), kRotation, FromQuat(end), d);
}
Tween Tweens::LocalRotate(Transform& t, const Quat& end, float d) {
  return ToProperty(*t.GetObject(), kLocalRotation, FromQuat(end), d);
}
Tween Tweens::LocalRotateBy(Transform& t, Vec3 eulerDegrees, float d) {
  TweenManager& m = TweenManager::Of(*t.GetObject()->GetScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::RotateBy), t.GetObject()->Id());
  n.prop = kLocalRotation;
  n.end = Vec4(eulerDegrees, 0);
  n.duration = std::max(0.0f, d);
  return m.HandleOf(n);
}
Tween Tweens::Scale(Transform& t, Vec3 end, float d) {
  return ToProperty(*t.GetObject(), kLocalScale, Vec4(end, 0), d);
}
Tween Tweens::Scale(Transform& t, float end, float d) {
  return Scale(t, Vec3(end), d);
}
Tween Tweens::ScaleX(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kScaleAxis[0], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::ScaleY(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kScaleAxis[1], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::ScaleZ(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kScaleAxis[2], Vec4(end, 0, 0, 0), d);
}

Tween Tweens::ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                            bool fadeOut) {
  TweenManager& m = TweenManager::Of(*t.GetObject()->GetScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Shake), t.GetObject()->Id());
  n.prop = kLocalPosition;
  n.duration = std::max(0.0f, duration);
  n.shakeStrength = strength;
  n.vibrato = std::max(1, vibrato);
  n.randomness = std::clamp(randomness, 0.0f, 180.0f);
  n.fadeOut = fadeOut;
  return m.HandleOf(n);
}
Tween Tweens::ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
  return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

Tween Tweens::Delay(float seconds) {
  TweenManager& m = TweenManager::Of(ActiveScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Interval), ObjectId{});
  n.duration = std::max(0.0f, seconds);
  return m.HandleOf(n);
}

Sequence Tweens::NewSequence() {
  TweenManager& m = TweenManager::Of(ActiveScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Sequence), ObjectId{});
  Tween h = m.HandleOf(n);
  Sequence s;
  static_cast<Tween&>(s) = h;
  return s;
}

int Tweens::Kill(const Object& target, bool complete) {
  return TweenManager::Of(SceneOf(target)).KillTarget(target.Id(), complete);
}
int Tweens::Kill(const Transform& target, bool complete) {
  return Kill(*target.GetObject(), complete);
}
int Tweens::KillAll(bool complete) {
  return TweenManager::Of(ActiveScene()).KillEverything(complete);
}
int Tweens::ActiveCount() {
  Runtime* rt = Runtime::Current();
  if (!rt || !rt->ActiveScene()) return 0;
  TweenManager* m = rt->ActiveScene()->FindSystem<TweenManager>();
  return m ? m->ActiveCount() : 0;
}

}  // namespace cf
