#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.
// World values are cached and recomputed lazily after a change anywhere above in the hierarchy.
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : _owner(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject* GetObject() const { return _owner; }

  // Local pose, relative to the parent (or the world for a root object).
  const Vec3& LocalPosition() const { return _localPosition; }
  const Quat& LocalRotation() const { return _localRotation; }
  const Vec3& LocalScale() const { return _localScale; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 LocalEulerAngles() const { return math::EulerAngles(_localRotation); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

  // World pose.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;  // product of the scales up the hierarchy (ignores skew)
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }

  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }
  Vec3 TransformVector(const Vec3& local) const;  // rotation and scale

  void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
  void Rotate(const Vec3& eulerDegrees);  // local axes, like a gimbal turn of the object itself

  // Hierarchy.
  Transform* Parent() const { return _parent; }
  // Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int i) const { return _children[static_cast<std::size_t>(i)]; }
  const std::vector<Transform*>& Children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Finds a descendant by a "Child/Grandchild" path of names (inactive ones included).
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* other) const;
  Transform* Root();

  // Set whenever the world pose changes because of a change made through this class (on this
  // object or an ancestor). Systems that mirror poses (physics) read and clear it.
  bool HasChanged() const { return _changed; }
  void ClearChanged() { _changed = false; }
  // Writes a world pose without raising HasChanged on this object (its children still see the
  // change). Used by systems that own the pose, such as physics write-back.
  void SetPoseFromSystem(const Vec3& worldPosition, const Quat& worldRotation);

  // For a system that writes the world poses of many objects in a row (physics write-back): the
  // parent's inverse pose, taken once and used for every child of that parent. Valid while the
  // parent does not move; the writer drops it (Reset) when it moves an object that has children.
  // The results are those of SetPoseFromSystem, bit for bit.
  struct ParentInverse {
    const Transform* parent = nullptr;
    Mat4 worldToLocal{1.0f};
    Quat inverseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    void Reset() { parent = nullptr; }
  };
  void SetPoseFromSystem(const Vec3& worldPosition, const Quat& worldRotation, ParentInverse& parentInverse);
  // The world rotation, without building the world matrix when it is out of date (the same value
  // Rotation() gives).
  Quat RotationOnly() const;

 private:
  friend class SceneObject;
  friend class Scene;
  void MarkDirty(bool changed);
  void Recompute() const;
  void DetachFromParent();

  SceneObject* _owner;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;

  Vec3 _localPosition{0.0f};
  Quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 _localScale{1.0f};

  mutable Mat4 _world{1.0f};
  mutable Quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 _worldScale{1.0f};
  mutable bool _dirty = true;
  bool _changed = true;
};

}  // namespace cf
