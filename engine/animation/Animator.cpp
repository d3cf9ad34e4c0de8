/*
 * Plays an AnimatorController on a scene object: Advance enters the default state if none is
 * current, takes transitions whose conditions hold, moves the clip time while firing the events it
 * passes, and finally writes the curve values to their targets. Event handlers can call back into
 * the animator, so _entries is raised on every state entry and compared after a dispatch to notice
 * that the state changed underneath. A state of -1 means none has been entered yet. AnimatorSystem
 * holds a scene's enabled animators and advances them from the runtime's AfterUpdate hook.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"

namespace cf {

namespace {
// Transitions taken in one advance at most (a cycle of instant transitions stops here).
constexpr int kMaxHops = 16;
// Slack for comparing playback times, since summed frame steps can land a hair short of an event
// or exit point.
constexpr double kTimeEps = 1e-7;
const std::string kEmpty;
}  // namespace

void Animator::Describe(Fields<Animator>& f) {
  f.Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Field("unscaledTime", &Animator::unscaledTime);
}

// The controller named in data is read when the object is made, so an object first shown mid-play
// (a panel, a warning) reads no file in that frame; Awake covers animators made in code.
void Animator::OnLoaded() {
  if (!_controller && !controller.empty()) SetController(AnimatorController::Load(controller));
}

void Animator::Awake() {
  if (!_controller && !controller.empty()) SetController(AnimatorController::Load(controller));
}

void Animator::OnEnable() {
  // Reset waits until here rather than running in OnDisable, so triggers set while the object was
  // inactive are cleared as well.
  if (_resetOnEnable) Reset();
  _resetOnEnable = false;
  if (GetScene()) {
    GetScene()->System<AnimatorSystem>().Add(this);
    _registered = true;
  }
}

void Animator::OnDisable() {
  if (_registered && GetScene()) GetScene()->System<AnimatorSystem>().Remove(this);
  _registered = false;
  // Only a deactivated object asks for a restart; switching off just this component leaves state
  // and time as they are.
  if (!GetObject()->ActiveInHierarchy()) _resetOnEnable = true;
}

// Sizes the per-parameter and per-clip arrays to the new controller, with every parameter at 0.
// Old bindings must go because they point at curves inside the old controller's clips. The default
// state is entered by the next Advance, not here.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  _controller = std::move(c);
  _values.assign(_controller ? _controller->Parameters().size() : 0, 0.0f);
  const std::size_t clips = _controller ? _controller->Clips().size() : 0;
  _bindings.assign(clips, {});
  _bound.assign(clips, 0);
  _state = -1;
  _time = 0;
}

void Animator::Reset() {
  if (!_controller) return;
  const auto& params = _controller->Parameters();
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].type == AnimatorParameter::Type::Trigger) _values[i] = 0.0f;
  _state = -1;
  _time = 0;
}

// Logs a text once per key for the life of this animator; the keys carry the hash, path or name at
// fault, so a call repeated every frame does not flood the log. _warned is mutable because const
// getters warn too.
void Animator::Warn(const std::string& key, const std::string& text) const {
  for (const std::string& w : _warned)
    if (w == key) return;
  _warned.push_back(key);
  Log::Warning(text);
}

int Animator::Param(int hash, const char* use) const {
  if (!_controller) {
    Warn("nocontroller", "Animator on \"" + GetObject()->Name() + "\" has no controller (" + use + ")");
    return -1;
  }
  const int i = _controller->FindParameter(hash);
  if (i < 0)
    Warn("param" + std::to_string(hash), "Animator on \"" + GetObject()->Name() + "\" has no parameter for " +
                                             use + " (" + _controller->File() + ")");
  return i;
}

float Animator::Value(int hash, AnimatorParameter::Type type, const char* use) const {
  const int i = Param(hash, use);
  if (i < 0) return 0.0f;
  if (_controller->Parameters()[static_cast<std::size_t>(i)].type != type) {
    Warn("type" + std::to_string(hash), "Animator on \"" + GetObject()->Name() + "\": parameter \"" +
                                            _controller->Parameters()[static_cast<std::size_t>(i)].name +
                                            "\" is not of the type " + use + " expects");
    return 0.0f;
  }
  return _values[static_cast<std::size_t>(i)];
}

void Animator::SetValue(int hash, AnimatorParameter::Type type, float v, const char* use) {
  const int i = Param(hash, use);
  if (i < 0) return;
  if (_controller->Parameters()[static_cast<std::size_t>(i)].type != type) {
    Warn("type" + std::to_string(hash), "Animator on \"" + GetObject()->Name() + "\": parameter \"" +
                                            _controller->Parameters()[static_cast<std::size_t>(i)].name +
                                            "\" is not of the type " + use + " expects");
    return;
  }
  _values[static_cast<std::size_t>(i)] = v;
}

void Animator::SetTrigger(int hash) {
  SetValue(hash, AnimatorParameter::Type::Trigger, 1.0f, "SetTrigger");
}
void Animator::ResetTrigger(int hash) {
  SetValue(hash, AnimatorParameter::Type::Trigger, 0.0f, "ResetTrigger");
}
void Animator::SetBool(int hash, bool v) {
  SetValue(hash, AnimatorParameter::Type::Bool, v ? 1.0f : 0.0f, "SetBool");
}
bool Animator::GetBool(int hash) const {
  return Value(hash, AnimatorParameter::Type::Bool, "GetBool") != 0.0f;
}
void Animator::SetInteger(int hash, int v) {
  SetValue(hash, AnimatorParameter::Type::Int, static_cast<float>(v), "SetInteger");
}
int Animator::GetInteger(int hash) const {
  return static_cast<int>(Value(hash, AnimatorParameter::Type::Int, "GetInteger"));
}
void Animator::SetFloat(int hash, float v) {
  SetValue(hash, AnimatorParameter::Type::Float, v, "SetFloat");
}
float Animator::GetFloat(int hash) const {
  return Value(hash, AnimatorParameter::Type::Float, "GetFloat");
}
bool Animator::IsTriggerSet(const std::string& name) const {
  return Value(AnimatorHash(name), AnimatorParameter::Type::Trigger, "IsTriggerSet") != 0.0f;
}

const AnimationClip* Animator::ClipOf(int state) const {
  if (!_controller || state < 0) return nullptr;
  const int c = _controller->States()[static_cast<std::size_t>(state)].clip;
  return c < 0 ? nullptr : &_controller->Clips()[static_cast<std::size_t>(c)];
}

double Animator::ClipLength(int state) const {
  const AnimationClip* clip = ClipOf(state);
  return clip ? clip->length : 0.0;
}

const std::string& Animator::CurrentStateName() const {
  if (!_controller || _state < 0) return kEmpty;
  return _controller->States()[static_cast<std::size_t>(_state)].name;
}

bool Animator::IsInState(const std::string& name) const {
  return _controller && _state >= 0 &&
         _controller->States()[static_cast<std::size_t>(_state)].hash == AnimatorHash(name);
}

float Animator::NormalizedTime() const {
  const double len = ClipLength(_state);
  return len > 0.0 ? static_cast<float>(_time / len) : 1.0f;
}

bool Animator::IsClipFinished() const {
  if (!_controller || _state < 0) return false;
  const AnimationClip* clip = ClipOf(_state);
  if (!clip) return true;
  return !clip->loop && _time + kTimeEps >= clip->length;
}

bool Animator::Play(const std::string& state, float normalizedTime) {
  if (!_controller) return false;
  const int s = _controller->FindState(AnimatorHash(state));
  if (s < 0) {
    Warn("state" + state, "Animator on \"" + GetObject()->Name() + "\" has no state \"" + state + "\"");
    return false;
  }
  // Negative starts are clamped to 0. On a 2 s clip, 0.5 starts at 1 s, and the events from 0 to 1
  // s fire on the way.
  Enter(s, std::max(0.0f, normalizedTime) * ClipLength(s));
  ApplyCurves();
  return true;
}

// Starts a state at time 0 and fires the events placed there, then moves on to startTime. If one
// of those events entered another state, startTime belongs to a state already left, so the rest is
// skipped.
void Animator::Enter(int state, double startTime) {
  _state = state;
  _time = 0;
  ++_entries;
  const std::uint64_t entry = _entries;
  if (const AnimationClip* clip = ClipOf(state)) {
    FireEvents(*clip, 0.0, 0.0, true);
    if (_entries != entry) return;
  }
  if (startTime > 0.0) AdvanceTo(startTime);
}

// All conditions must hold; an empty list passes, which is how a transition with only an exit time
// works. Equals and NotEquals compare floats exactly.
bool Animator::Holds(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const float v = _values[static_cast<std::size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::If:
        ok = v != 0.0f;
        break;
      case AnimatorCondition::Mode::IfNot:
        ok = v == 0.0f;
        break;
      case AnimatorCondition::Mode::Greater:
        ok = v > c.threshold;
        break;
      case AnimatorCondition::Mode::Less:
        ok = v < c.threshold;
        break;
      case AnimatorCondition::Mode::Equals:
        ok = v == c.threshold;
        break;
      case AnimatorCondition::Mode::NotEquals:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Returns the first usable transition in list order, looking at those from any state (from is -1)
// before those of the current state. Without a clip length the normalized time is infinite, so
// every exit time counts as reached.
int Animator::ReadyTransition() const {
  const auto& all = _controller->Transitions();
  const double len = ClipLength(_state);
  const double normalized = len > 0.0 ? _time / len : std::numeric_limits<double>::infinity();
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < all.size(); ++i) {
      const AnimatorTransition& t = all[i];
      if (pass == 0 ? t.from != -1 : t.from != _state) continue;
      // Otherwise a bool that stays on would re-enter its own state on every hop.
      if (t.from == -1 && t.to == _state && !t.toSelf) continue;
      if (t.hasExitTime && normalized + kTimeEps < t.exitTime) continue;
      if (Holds(t)) return static_cast<int>(i);
    }
  return -1;
}

// Finds the nearest exit point strictly ahead of _time among transitions whose conditions hold
// now, or infinity. An exit time of 1.5 on a 2 s clip lies at 3 s. Points already passed are left
// to ReadyTransition.
double Animator::NextExitTime() const {
  double best = std::numeric_limits<double>::infinity();
  const double len = ClipLength(_state);
  for (const AnimatorTransition& t : _controller->Transitions()) {
    if (!t.hasExitTime || !(t.from == _state || (t.from == -1 && (t.to != _state || t.toSelf)))) continue;
    const double at = t.exitTime * len;
    if (at > _time && at < best && Holds(t)) best = at;
  }
  return best;
}

// Triggers are used up before Enter, because Enter fires events: a trigger set by such an event
// must survive for the next transition.
void Animator::Take(int transition) {
  const AnimatorTransition& t = _controller->Transitions()[static_cast<std::size_t>(transition)];
  for (const AnimatorCondition& c : t.conditions)
    if (_controller->Parameters()[static_cast<std::size_t>(c.parameter)].type ==
        AnimatorParameter::Type::Trigger)
      _values[static_cast<std::size_t>(c.parameter)] = 0.0f;
  Enter(t.to, 0.0);
}

// Transitions are tried before time moves, so a zero deltaTime or speed still answers triggers.
// Each pass of the loop takes a transition, moves time or stops, and kMaxHops bounds the passes
// together.
void Animator::Advance(double deltaTime) {
  if (!_controller) return;
  if (_state < 0) Enter(_controller->DefaultState(), 0.0);
  double left = std::max(0.0, deltaTime);
  for (int hop = 0; hop < kMaxHops; ++hop) {
    const int ready = ReadyTransition();
    if (ready >= 0) {
      Take(ready);
      continue;
    }
    if (left <= 0.0) break;
    const double rate = speed * _controller->States()[static_cast<std::size_t>(_state)].speed;
    if (rate <= 0.0) break;
    const double target = _time + left * rate;
    const double exitAt = NextExitTime();
    // With a 1 s clip, rate 1, _time 0.9 and left 0.2, target is 1.1. An exit time of 1 gives
    // exitAt 1.0, so left falls to 0.1; the next pass takes the transition and the new state plays
    // that 0.1 s.
    if (exitAt <= target) {
      // Stop at the exit point; the rest of the frame plays in the next state.
      left -= (exitAt - _time) / rate;
      const std::uint64_t entry = _entries;
      AdvanceTo(exitAt);
      if (_entries != entry) continue;
    } else {
      left = 0.0;
      AdvanceTo(target);
    }
  }
  ApplyCurves();
}

// _time is set before the events fire, so handlers see the new time, and a handler that enters
// another state does not have its fresh _time overwritten.
void Animator::AdvanceTo(double time) {
  const double from = _time;
  _time = time;
  if (const AnimationClip* clip = ClipOf(_state)) FireEvents(*clip, from, time, false);
}

// Fires the events between two times in list order: from is excluded unless includeFrom is set, to
// is included. Excluding from keeps an event that ended one step from firing again in the next.
void Animator::FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
  if (clip.events.empty() || to < from) return;
  const std::uint64_t entry = _entries;
  auto range = [&](double a, double b, bool inclusive) {
    for (const AnimationEvent& e : clip.events) {
      const double t = e.time;
      if ((inclusive ? t + kTimeEps >= a : t > a + kTimeEps) && t <= b + kTimeEps) {
        Dispatch(e, clip);
        if (_entries != entry || !IsActiveAndEnabled()) return false;
      }
    }
    return true;
  };
  const double len = clip.length;
  if (!clip.loop || len <= 0.0) {
    // Past the end both bounds become len and the window is empty, so an event at the very end
    // fires once.
    range(std::min(from, len), std::min(to, len), includeFrom);
    return;
  }
  // Looping: each wrap plays the whole clip again, its start included.
  // A time on a loop boundary belongs to the loop it ends, so the next loop's start fires once,
  // when time moves past it.
  double k0 = from > kTimeEps ? std::floor((from - kTimeEps) / len) : 0.0;
  double k1 = to > kTimeEps ? std::floor((to - kTimeEps) / len) : 0.0;
  // Caps the work after a huge step: events of older loops are dropped.
  if (k1 - k0 > 1000) k0 = k1 - 1000;
  if (k0 == k1) {
    range(from - k0 * len, to - k0 * len, includeFrom);
    return;
  }
  // With a 1 s clip, from 0.9 and to 2.3, k0 is 0 and k1 is 2, so the windows are 0.9 to 1, then 0
  // to 1, then 0 to 0.3.
  if (!range(from - k0 * len, len, includeFrom)) return;
  for (double k = k0 + 1; k <= k1; k += 1.0)
    if (!range(0.0, k == k1 ? to - k * len : len, true)) return;
}

void Animator::Dispatch(const AnimationEvent& e, const AnimationClip& clip) {
  SceneObject* obj = GetObject();
  bool took = false;
  const auto& comps = obj->Components();
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c || c->IsDestroying()) continue;
    // The call comes before the or, so every live component gets the event even after one has
    // taken it.
    took = CallAnimationOperation(*c, e) || took;
  }
  if (!took)
    Warn("event" + e.function, "Animation event \"" + e.function + "\" of clip \"" + clip.name +
                                   "\" found no receiver on \"" + obj->Name() + "\"");
}

// Resolves a clip's curves to setters and target ids once per controller; a curve with no object,
// property or component is warned about and left out. Ids rather than pointers are kept because a
// target may be destroyed between frames. b.curve stays valid as long as _controller holds the
// clip.
void Animator::Bind(int clipIndex) {
  const AnimationClip& clip = _controller->Clips()[static_cast<std::size_t>(clipIndex)];
  auto& list = _bindings[static_cast<std::size_t>(clipIndex)];
  list.clear();
  for (const ClipCurve& cc : clip.curves) {
    Binding b;
    b.curve = &cc.curve;
    Transform* t = cc.path.empty() ? &GetTransform() : GetTransform().Find(cc.path);
    if (!t) {
      Warn("path" + cc.path, "Animator on \"" + GetObject()->Name() + "\": clip \"" + clip.name +
                                 "\" animates \"" + cc.path + "\", which does not exist");
      continue;
    }
    b.set = FindAnimatedProperty(cc.component, cc.property);
    if (!b.set) {
      Warn("prop" + cc.component + cc.property, "Animator on \"" + GetObject()->Name() + "\": clip \"" +
                                                    clip.name + "\" animates unknown property " +
                                                    cc.component + "." + cc.property);
      continue;
    }
    if (cc.component == "Transform" || cc.component == "GameObject") {
      b.target = t->GetObject()->Id();
    } else {
      const ComponentType* type = FindTypeByName(cc.component);
      Component* found = nullptr;
      if (type)
        for (const auto& c : t->GetObject()->Components())
          if (&c->Type() == type && !c->IsDestroying()) {
            found = c.get();
            break;
          }
      if (!found) {
        Warn("comp" + cc.path + cc.component, "Animator on \"" + GetObject()->Name() + "\": clip \"" +
                                                  clip.name + "\" animates " + cc.component + " on \"" +
                                                  cc.path + "\", which has none");
        continue;
      }
      b.target = found->Id();
    }
    list.push_back(b);
  }
  _bound[static_cast<std::size_t>(clipIndex)] = 1;
}

// Writes the pose for _time. A state without a clip writes nothing, so properties keep their last
// values.
void Animator::ApplyCurves() {
  if (!_controller || _state < 0) return;
  const int clipIndex = _controller->States()[static_cast<std::size_t>(_state)].clip;
  if (clipIndex < 0) return;
  if (!_bound[static_cast<std::size_t>(clipIndex)]) Bind(clipIndex);
  const AnimationClip& clip = _controller->Clips()[static_cast<std::size_t>(clipIndex)];
  double t = _time;
  if (clip.loop && clip.length > 0.0) {
    t = std::fmod(_time, static_cast<double>(clip.length));
    if (t < kTimeEps && _time > kTimeEps) t = 0.0;
  } else {
    t = std::min(t, static_cast<double>(clip.length));
  }
  for (const Binding& b : _bindings[static_cast<std::size_t>(clipIndex)])
    if (Object* o = Resolve(b.target)) b.set(*o, b.curve->Evaluate(static_cast<float>(t)));
}

// ---- system ----

AnimatorSystem::AnimatorSystem(Scene& scene) {
  Runtime* rt = Runtime::Current();
  // A scene that is not the active one when its system is made gets no frame hook; its animators
  // move only when Tick or Advance is called directly.
  if (rt && rt->ActiveScene() == &scene) {
    _runtime = rt;
    _hook = rt->AfterUpdate.Subscribe([this] {
      const Clock& c = _runtime->GetClock();
      Tick(c.deltaTime, c.unscaledDeltaTime);
    });
  }
}

AnimatorSystem::~AnimatorSystem() = default;

void AnimatorSystem::Add(Animator* a) {
  if (std::find(_animators.begin(), _animators.end(), a) == _animators.end()) _animators.push_back(a);
}

// Blanks the slot instead of erasing it, since a handler may remove an animator while Tick walks
// the list by index, and erasing would shift the rest. Tick drops the blanks when it is done.
void AnimatorSystem::Remove(Animator* a) {
  for (Animator*& p : _animators)
    if (p == a) {
      p = nullptr;
      _dirty = true;
    }
  if (!_ticking && _dirty) {
    _animators.erase(std::remove(_animators.begin(), _animators.end(), nullptr), _animators.end());
    _dirty = false;
  }
}

void AnimatorSystem::Tick(double deltaTime, double unscaledDeltaTime) {
  _ticking = true;
  // Fixed before the loop, so animators added by handlers during this tick first advance in the
  // next one.
  const std::size_t count = _animators.size();
  for (std::size_t i = 0; i < count; ++i) {
    Animator* a = _animators[i];
    if (!a || a->IsDestroying()) continue;
    a->Advance(a->unscaledTime ? unscaledDeltaTime : deltaTime);
  }
  _ticking = false;
  if (_dirty) {
    _animators.erase(std::remove(_animators.begin(), _animators.end(), nullptr), _animators.end());
    _dirty = false;
  }
}

}  // namespace cf
