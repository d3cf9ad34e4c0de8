/*
 * Keeps two tables that let animation data reach code by name: setters keyed by component and
 * property, and operations keyed by an event's function name. Setters for transform values and the
 * active flag are present from the first use, and the Register functions add to or replace
 * entries. A property lookup hands back a setter for the caller to apply, while an event is
 * dispatched here to every operation under its name.
 */
#include "engine/animation/AnimationBindings.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {
namespace {

// The cast is unchecked: o must be the SceneObject itself, even for properties filed under
// "Transform".
Transform& TransformOf(Object& o) {
  return static_cast<SceneObject&>(o).GetTransform();
}

// The axis is a template argument so that each instance fits a plain setter slot. The other two
// axes are read and written back: (1, 2, 3) with Axis 1 and v = 5 becomes (1, 5, 3).
template <int Axis>
void SetLocalPosition(Object& o, float v) {
  Vec3 p = TransformOf(o).LocalPosition();
  p[Axis] = v;
  TransformOf(o).SetLocalPosition(p);
}
template <int Axis>
void SetLocalScale(Object& o, float v) {
  Vec3 s = TransformOf(o).LocalScale();
  s[Axis] = v;
  TransformOf(o).SetLocalScale(s);
}
template <int Axis>
void SetLocalEuler(Object& o, float v) {
  Vec3 e = TransformOf(o).LocalEulerAngles();
  e[Axis] = v;
  TransformOf(o).SetLocalEulerAngles(e);
}
// Curves carry floats, so the flag is cut at the middle: 0.5 is still off, 0.51 is on.
void SetActive(Object& o, float v) {
  static_cast<SceneObject&>(o).SetActive(v > 0.5f);
}

using PropertyKey = std::pair<std::string, std::string>;

// A function-local static is built on first call, so registering from another file's static
// initialiser works in any order.
std::map<PropertyKey, AnimatedPropertySetter>& Properties() {
  static std::map<PropertyKey, AnimatedPropertySetter> map = [] {
    std::map<PropertyKey, AnimatedPropertySetter> m;
    m[{"Transform", "localPosition.x"}] = &SetLocalPosition<0>;
    m[{"Transform", "localPosition.y"}] = &SetLocalPosition<1>;
    m[{"Transform", "localPosition.z"}] = &SetLocalPosition<2>;
    m[{"Transform", "localScale.x"}] = &SetLocalScale<0>;
    m[{"Transform", "localScale.y"}] = &SetLocalScale<1>;
    m[{"Transform", "localScale.z"}] = &SetLocalScale<2>;
    m[{"Transform", "localEulerAngles.x"}] = &SetLocalEuler<0>;
    m[{"Transform", "localEulerAngles.y"}] = &SetLocalEuler<1>;
    m[{"Transform", "localEulerAngles.z"}] = &SetLocalEuler<2>;
    m[{"GameObject", "active"}] = &SetActive;
    return m;
  }();
  return map;
}

// The owner only identifies who registered the operation; dispatch does not compare it with the
// receiver's type.
struct Offered {
  std::type_index owner;
  AnimationOperation op;
};
std::map<std::string, std::vector<Offered>>& Operations() {
  static std::map<std::string, std::vector<Offered>> map;
  return map;
}

}  // namespace

void RegisterAnimatedProperty(const std::string& component, const std::string& property,
                              AnimatedPropertySetter set) {
  Properties()[{component, property}] = set;
}

AnimatedPropertySetter FindAnimatedProperty(const std::string& component, const std::string& property) {
  auto& m = Properties();
  auto it = m.find({component, property});
  return it == m.end() ? nullptr : it->second;
}

void RegisterAnimationOperation(const std::string& name, std::type_index owner, AnimationOperation op) {
  auto& list = Operations()[name];
  // A second registration by the same owner replaces its operation in place, so repeating it
  // cannot make one event run twice.
  for (Offered& o : list)
    if (o.owner == owner) {
      o.op = std::move(op);
      return;
    }
  list.push_back({owner, std::move(op)});
}

bool CallAnimationOperation(Component& receiver, const AnimationEvent& event) {
  auto& m = Operations();
  auto it = m.find(event.function);
  if (it == m.end()) return false;
  bool took = false;
  // The call stands left of || so that every operation runs, even after one has returned true.
  for (const Offered& o : it->second) took = o.op(receiver, event) || took;
  return took;
}

}  // namespace cf
