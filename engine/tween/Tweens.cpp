// The factories: tweens of transform properties (position, rotation, scale, each axis), of
// values through getters and setters, shakes, delays and sequences, and killing by target.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace cf {

using namespace tweening;

namespace {

// Builds tweens: each factory takes a node from a scene's manager, fills in its end value,
// duration and accessors, and returns a handle. Whatever the value's type, it travels as a Vec4,
// with unused components at zero and rotations stored as x, y, z, w. Transform tweens go through
// small getter and setter pairs and carry the scene object's id, which ties them to its life;
// function tweens work in the active scene and have no target. Nothing is read from the target
// here, since the manager captures the start value when the tween first plays.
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
  // Normalized because the four numbers come out of interpolation and may be slightly off unit
  // length.
  TransformOf(o).SetRotation(glm::normalize(ToQuat(v)));
}
Vec4 GetLocalRotation(Object& o) {
  return FromQuat(TransformOf(o).LocalRotation());
}
void SetLocalRotation(Object& o, const Vec4& v) {
  TransformOf(o).SetLocalRotation(glm::normalize(ToQuat(v)));
}

// The axis is a template parameter so that each axis gets a plain function whose address fits in a
// TweenProperty. The value sits in x whichever axis it is.
template <int Axis>
Vec4 GetPositionAxis(Object& o) {
  return Vec4(TransformOf(o).Position()[Axis], 0, 0, 0);
}
template <int Axis>
void SetPositionAxis(Object& o, const Vec4& v) {
  // Reads the vector afresh and replaces one component, so tweens of different axes can run on one
  // transform together, and other code may move the remaining axes.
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

// TransformOf casts its object to SceneObject without a check, so these properties may be used
// only with scene object targets, not with components.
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
// The trailing true selects slerp: rotations are blended as quaternions, and a relative end is
// multiplied onto the start instead of added.
const TweenProperty kRotation{4, &GetRotation, &SetRotation, true};
const TweenProperty kLocalRotation{4, &GetLocalRotation, &SetLocalRotation, true};

// The tween goes to the manager of the target's own scene, which need not be the active one. Other
// kinds of object throw, and the target must already belong to a scene, as the pointer is
// dereferenced.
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

// With no target, the tween is not stopped by an object's death and Kill by object does not find
// it, unless a link is set on the node.
Tween TweenManager::MakeFunction(std::function<Vec4()> get, std::function<void(const Vec4&)> set,
                                 const Vec4& end, float duration) {
  Node& n = Create(static_cast<int>(Kind::Function), ObjectId{});
  n.get = std::move(get);
  n.set = std::move(set);
  n.end = end;
  // A negative duration becomes 0, which GotoTime treats as nothing to play: the end value is
  // written on the first advance.
  n.duration = std::max(0.0f, duration);
  return HandleOf(n);
}

namespace {
// Picks the active scene at the time of the call; the tween stays with that scene's manager
// afterwards. Throws when no scene is running.
Tween MakeFunction(std::function<Vec4()> get, std::function<void(const Vec4&)> set, const Vec4& end,
                   float duration) {
  return TweenManager::Of(ActiveScene()).MakeFunction(std::move(get), std::move(set), end, duration);
}
}  // namespace

// The scene is looked up before a node is taken, so an unsuitable target throws without using up a
// slot in the pool.
Tween Tweens::ToProperty(Object& target, const TweenProperty& property, const Vec4& end, float duration) {
  TweenManager& m = TweenManager::Of(SceneOf(target));
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Property), target.Id());
  n.prop = property;
  n.end = end;
  n.duration = std::max(0.0f, duration);
  return m.HandleOf(n);
}

// Without a getter the tween starts from 0; without a setter it still runs its time and callbacks
// but writes nothing. With a getter that returns 4, an end of 10 and a linear ease, the setter
// receives 7 at half time.
Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  return MakeFunction([g = std::move(get)] { return Vec4(g ? g() : 0.0f, 0, 0, 0); },
                      [s = std::move(set)](const Vec4& v) {
                        if (s) s(v.x);
                      },
                      Vec4(end, 0, 0, 0), duration);
}
// The two spare components are zero at both ends, so their change is zero and they play no part.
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
// Without a getter the color starts from all ones, unlike the other overloads, which start from
// zero.
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
  return MakeFunction([g = std::move(get)] { return g ? g().ToVec4() : Vec4(1.0f); },
                      [s = std::move(set)](const Vec4& v) {
                        if (s) s(Color(v.x, v.y, v.z, v.w));
                      },
                      end.ToVec4(), duration);
}
// The start is fixed by the caller, so the getter just returns it. The callback first runs when
// the tween first advances after its delay, not during this call.
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
  return MakeFunction([from] { return Vec4(from, 0, 0, 0); },
                      [s = std::move(onValue)](const Vec4& v) {
                        if (s) s(v.x);
                      },
                      Vec4(to, 0, 0, 0), duration);
}

// The node's target is the scene object, not the transform, so killing by either one finds this
// tween.
Tween Tweens::Move(Transform& t, Vec3 end, float d) {
  return ToProperty(*t.GetObject(), kPosition, Vec4(end, 0), d);
}
// The end goes in x for every axis, to match what the axis getters return; the table index chooses
// the real axis.
Tween Tweens::MoveX(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kPositionAxis[0], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::MoveY(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kPositionAxis[1], Vec4(end, 0, 0, 0), d);
}
Tween Tweens::MoveZ(Transform& t, float end, float d) {
  return ToProperty(*t.GetObject(), kPositionAxis[2], Vec4(end, 0, 0, 0), d);
}
// Works on the local position, so the tween keeps its course relative to the parent while the
// parent itself moves.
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
// Slerp takes the shorter way round: an end 270 degrees ahead is reached by turning 90 degrees
// backward. For full or multiple turns use LocalRotateBy.
Tween Tweens::Rotate(Transform& t, const Quat& end, float d) {
  return ToProperty(*t.GetObject(), kRotation, FromQuat(end), d);
}
Tween Tweens::LocalRotate(Transform& t, const Quat& end, float d) {
  return ToProperty(*t.GetObject(), kLocalRotation, FromQuat(end), d);
}
// Turns by an amount instead of to a rotation. The angles are kept as they are and scaled by
// progress, so 720 degrees stands at 360 halfway through a linear ease and makes two whole turns.
Tween Tweens::LocalRotateBy(Transform& t, Vec3 eulerDegrees, float d) {
  TweenManager& m = TweenManager::Of(*t.GetObject()->GetScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::RotateBy), t.GetObject()->Id());
  n.prop = kLocalRotation;
  // These are Euler angles although the property is a rotation; the RotateBy kind keeps the
  // manager from reading them as a quaternion.
  n.end = Vec4(eulerDegrees, 0);
  n.duration = std::max(0.0f, d);
  return m.HandleOf(n);
}
Tween Tweens::Scale(Transform& t, Vec3 end, float d) {
  return ToProperty(*t.GetObject(), kLocalScale, Vec4(end, 0), d);
}
// Writes the same value to all three axes, so a scale that was uneven at the start ends uniform.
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

// Shakes around the local position captured at the first play and returns to it, because the last
// offset is zero. Strength is per axis: a z of 0 keeps the shake in the xy plane. Moves that other
// code makes on the local position meanwhile are overwritten.
Tween Tweens::ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                            bool fadeOut) {
  TweenManager& m = TweenManager::Of(*t.GetObject()->GetScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Shake), t.GetObject()->Id());
  n.prop = kLocalPosition;
  n.duration = std::max(0.0f, duration);
  n.shakeStrength = strength;
  // Vibrato is the number of offsets per second, so 20 over 0.5 s gives 10 swings.
  n.vibrato = std::max(1, vibrato);
  // The degrees by which each swing may stray from the opposite direction: 0 shakes along one line
  // in xy, while 180 allows any direction.
  n.randomness = std::clamp(randomness, 0.0f, 180.0f);
  n.fadeOut = fadeOut;
  return m.HandleOf(n);
}
Tween Tweens::ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
  return ShakePosition(t, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

// An interval writes no value and just takes up time, so it serves as a gap in a sequence or as a
// timer with a completion callback.
Tween Tweens::Delay(float seconds) {
  TweenManager& m = TweenManager::Of(ActiveScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Interval), ObjectId{});
  n.duration = std::max(0.0f, seconds);
  return m.HandleOf(n);
}

// The new sequence is empty and has length 0; it grows as tweens are added. It has to be filled
// before it first plays, since AddToSequence refuses later changes.
Sequence Tweens::NewSequence() {
  TweenManager& m = TweenManager::Of(ActiveScene());
  TweenManager::Node& n = m.Create(static_cast<int>(Kind::Sequence), ObjectId{});
  Tween h = m.HandleOf(n);
  Sequence s;
  // HandleOf returns a plain Tween, so it is assigned to the base part of the Sequence.
  static_cast<Tween&>(s) = h;
  return s;
}

// With complete set, the tweens jump to their end and their callbacks run before this returns.
// Tweens inside a sequence are skipped and left out of the returned count.
int Tweens::Kill(const Object& target, bool complete) {
  return TweenManager::Of(SceneOf(target)).KillTarget(target.Id(), complete);
}
int Tweens::Kill(const Transform& target, bool complete) {
  return Kill(*target.GetObject(), complete);
}
// Reaches just the active scene's tweens and throws when there is none, unlike ActiveCount, which
// answers 0.
int Tweens::KillAll(bool complete) {
  return TweenManager::Of(ActiveScene()).KillEverything(complete);
}
int Tweens::ActiveCount() {
  Runtime* rt = Runtime::Current();
  if (!rt || !rt->ActiveScene()) return 0;
  // A scene without a tween manager simply counts as having no tweens.
  TweenManager* m = rt->ActiveScene()->FindSystem<TweenManager>();
  return m ? m->ActiveCount() : 0;
}

}  // namespace cf
