#pragma once
// What animator clips can reach: named float properties of component types (driven by curves) and
// named operations of component types (called by animation events). Each module registers its
// own next to its types; the transform's properties are built in:
//   "Transform": localPosition.x/y/z, localScale.x/y/z, localEulerAngles.x/y/z
//   "GameObject": active (on when the value is above 0.5)
#include <functional>
#include <string>
#include <typeindex>

#include "engine/animation/AnimationClip.h"

namespace cf {

class Object;
class Component;

// `target` is the scene object for "Transform" and "GameObject" properties, else the component.
using AnimatedPropertySetter = void (*)(Object& target, float value);

void RegisterAnimatedProperty(const std::string& component, const std::string& property,
                              AnimatedPropertySetter set);
// Null when the pair is unknown.
AnimatedPropertySetter FindAnimatedProperty(const std::string& component, const std::string& property);

// An operation offered under `name`: true when `receiver` is of a type that offers it (and it ran).
using AnimationOperation = std::function<bool(Component& receiver, const AnimationEvent& event)>;

// Registering the same name for the same `owner` type again replaces the operation.
void RegisterAnimationOperation(const std::string& name, std::type_index owner, AnimationOperation op);
// Runs every registered operation `name` on `receiver`; true when at least one took it.
bool CallAnimationOperation(Component& receiver, const AnimationEvent& event);

// Shorthands for member functions (of T or a base of it) without arguments or taking the event's
// int, float or string. Types derived from T offer the operation too.
template <class T>
void RegisterAnimationOperation(const char* name, void (T::*fn)()) {
  RegisterAnimationOperation(name, typeid(T), [fn](Component& c, const AnimationEvent&) {
    T* t = dynamic_cast<T*>(&c);
    if (t) (t->*fn)();
    return t != nullptr;
  });
}
template <class T>
void RegisterAnimationOperation(const char* name, void (T::*fn)(int)) {
  RegisterAnimationOperation(name, typeid(T), [fn](Component& c, const AnimationEvent& e) {
    T* t = dynamic_cast<T*>(&c);
    if (t) (t->*fn)(e.intParameter);
    return t != nullptr;
  });
}
template <class T>
void RegisterAnimationOperation(const char* name, void (T::*fn)(float)) {
  RegisterAnimationOperation(name, typeid(T), [fn](Component& c, const AnimationEvent& e) {
    T* t = dynamic_cast<T*>(&c);
    if (t) (t->*fn)(e.floatParameter);
    return t != nullptr;
  });
}
template <class T>
void RegisterAnimationOperation(const char* name, void (T::*fn)(const std::string&)) {
  RegisterAnimationOperation(name, typeid(T), [fn](Component& c, const AnimationEvent& e) {
    T* t = dynamic_cast<T*>(&c);
    if (t) (t->*fn)(e.stringParameter);
    return t != nullptr;
  });
}

}  // namespace cf
