#pragma once
// Base of everything that lives in a scene and can be referred to weakly: scene objects and
// components. Not copyable; identity is the ObjectId.
#include <type_traits>

#include "engine/scene/ObjectId.h"

namespace cf {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return _id; }
  // True once Destroy was called, before the scene flushes it away.
  bool IsDestroying() const { return _destroying; }

 protected:
  friend class Scene;
  friend class SceneObject;
  bool _destroying = false;

 private:
  ObjectId _id;
};

// Weak, typed handle to an Object. Reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Set(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Set(other.Get());
  }

  T* Get() const { return _id.IsSet() && Resolve(_id) ? _ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return _id; }
  void Reset() {
    _id = {};
    _ptr = nullptr;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator!=(const Ref& a, const Ref& b) { return !(a == b); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator!=(const Ref& a, const T* b) { return a.Get() != b; }

 private:
  void Set(T* p) {
    _ptr = p;
    _id = p ? static_cast<const Object*>(p)->Id() : ObjectId{};
  }
  ObjectId _id;
  T* _ptr = nullptr;
};

// Weak handle to an interface (a listener, a controller) that a scene object implements: reads as
// null once the object behind it is destroyed. An implementation that is not an Object (a plain
// object, a test double) has no id to check and is held like a plain pointer.
template <class I>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  InterfaceRef(std::nullptr_t) {}
  InterfaceRef(I* p) : _ptr(p) {
    if (const Object* o = dynamic_cast<const Object*>(p)) _owner = o->Id();
  }

  I* Get() const { return _owner.IsSet() && !Resolve(_owner) ? nullptr : _ptr; }
  I* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = InterfaceRef(); }

 private:
  I* _ptr = nullptr;
  ObjectId _owner;
};

}  // namespace cf
