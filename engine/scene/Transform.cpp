/*
 * Holds a tree of local poses and derives world poses from them on demand. Setters store local
 * values and mark the subtree dirty; the first world getter afterwards recomputes, climbing
 * through dirty ancestors and stopping at a clean one. World setters first convert into the
 * parent's space and then use the local setters. Reparenting also goes through the owning object,
 * which updates the scene's roots and the active state.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/SceneObject.h"

namespace cf {

// Dirty means the cached world values are stale, while changed is the flag that outside systems
// read and clear. Children are marked changed whatever the argument, because their world pose
// moves with this one.
void Transform::MarkDirty(bool changed) {
  // Stops early when the subtree is already dirty and flagged: nothing below can be cleaner.
  if (_dirty && (_changed || !changed)) return;
  _dirty = true;
  if (changed) _changed = true;
  for (Transform* c : _children) c->MarkDirty(true);
}

void Transform::Recompute() const {
  if (!_dirty) return;
  Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
               glm::scale(Mat4(1.0f), _localScale);
  // The parent's getters refresh the parent first, so its values are current here. With the parent
  // at x = 5 and scale 2, unrotated, a local x of 1 gives a world x of 5 + 2 * 1 = 7.
  if (_parent) {
    _world = _parent->LocalToWorld() * local;
    _worldRotation = _parent->Rotation() * _localRotation;
    _worldScale = _parent->LossyScale() * _localScale;
  } else {
    _world = local;
    _worldRotation = _localRotation;
    _worldScale = _localScale;
  }
  _dirty = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  _localPosition = p;
  // MarkDirty returns at once on a transform that is both dirty and changed; clearing the flag
  // makes it walk the children again.
  _dirty = false;  // force propagation
  MarkDirty(true);
}
void Transform::SetLocalRotation(const Quat& q) {
  _localRotation = glm::normalize(q);
  _dirty = false;
  MarkDirty(true);
}
void Transform::SetLocalScale(const Vec3& s) {
  _localScale = s;
  _dirty = false;
  MarkDirty(true);
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  _localPosition = p;
  _localRotation = glm::normalize(q);
  _dirty = false;
  MarkDirty(true);
}

Vec3 Transform::Position() const {
  Recompute();
  return Vec3(_world[3]);
}
Quat Transform::Rotation() const {
  Recompute();
  return _worldRotation;
}
Vec3 Transform::LossyScale() const {
  Recompute();
  return _worldScale;
}
const Mat4& Transform::LocalToWorld() const {
  Recompute();
  return _world;
}
Mat4 Transform::WorldToLocal() const {
  return glm::inverse(LocalToWorld());
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}
Vec3 Transform::TransformVector(const Vec3& local) const {
  // A w of 0 leaves out the translation, which TransformPoint includes with a w of 1.
  return Vec3(LocalToWorld() * Vec4(local, 0.0f));
}

void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(_parent ? Vec3(_parent->WorldToLocal() * Vec4(p, 1.0f)) : p);
}
void Transform::SetRotation(const Quat& q) {
  // World rotation is parent * local, so the local one is inverse(parent) * world.
  SetLocalRotation(_parent ? glm::inverse(_parent->Rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (_parent)
    SetLocalPositionAndRotation(Vec3(_parent->WorldToLocal() * Vec4(p, 1.0f)),
                                glm::inverse(_parent->Rotation()) * q);
  else
    SetLocalPositionAndRotation(p, q);
}

void Transform::SetPoseFromSystem(const Vec3& worldPosition, const Quat& worldRotation) {
  // The setter below raises the flag here and on the descendants; only this object's earlier value
  // is put back, so a change still waiting to be read is not lost.
  bool wasChanged = _changed;
  SetPositionAndRotation(worldPosition, worldRotation);
  _changed = wasChanged;
}

void Transform::SetPoseFromSystem(const Vec3& worldPosition, const Quat& worldRotation,
                                  ParentInverse& parentInverse) {
  if (!_parent) {
    SetPoseFromSystem(worldPosition, worldRotation);
    return;
  }
  // Only the parent pointer is compared, so a parent that moved between calls goes unnoticed until
  // Reset.
  if (parentInverse.parent != _parent) {
    parentInverse.parent = _parent;
    parentInverse.worldToLocal = _parent->WorldToLocal();
    parentInverse.inverseRotation = glm::inverse(_parent->Rotation());
  }
  const bool wasChanged = _changed;
  SetLocalPositionAndRotation(Vec3(parentInverse.worldToLocal * Vec4(worldPosition, 1.0f)),
                              parentInverse.inverseRotation * worldRotation);
  _changed = wasChanged;
}

// When dirty, combines the parent's world rotation with the local one and stays dirty itself, so
// the matrix is still rebuilt when someone asks for it.
Quat Transform::RotationOnly() const {
  if (!_dirty) return _worldRotation;
  return _parent ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::Rotate(const Vec3& eulerDegrees) {
  SetLocalRotation(_localRotation * math::Euler(eulerDegrees));
}

void Transform::DetachFromParent() {
  if (!_parent) return;
  auto& siblings = _parent->_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
  // The world pose must be read before the links change, because afterwards it would be computed
  // under the new parent.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  _owner->BeforeReparent();
  DetachFromParent();
  _parent = parent;
  if (parent) parent->_children.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      Vec3 ps = parent->LossyScale();
      // World scale 6 under a parent of scale 2 becomes local scale 3. A parent axis of 0 has no
      // inverse, so that axis is set to 0 instead of dividing by zero.
      _localScale =
          Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
      _localRotation = glm::inverse(parent->Rotation()) * wr;
      _localPosition = Vec3(parent->WorldToLocal() * Vec4(wp, 1.0f));
    } else {
      _localScale = ws;
      _localRotation = wr;
      _localPosition = wp;
    }
  }
  _dirty = false;
  MarkDirty(true);
  // Comes last because it can activate or deactivate objects, and the code run by that should see
  // the new parent and pose.
  _owner->AfterReparent();
}

int Transform::GetSiblingIndex() const {
  if (!_parent) return _owner->RootIndex();
  auto& s = _parent->_children;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Has no effect on a root. The index counts positions after this child is taken out: in A, B, C,
// moving A to 1 gives B, A, C. A negative or too large index means the end.
void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& s = _parent->_children;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  if (index < 0 || index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
  s.insert(s.begin() + index, this);
}

// Walks one path part at a time and takes the first direct child with that name. Empty parts and
// "." stay in place and ".." goes up, so an empty path returns this transform and "A//B" equals
// "A/B". A part without a match, or ".." at a root, ends in null.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  std::size_t start = 0;
  while (cur && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    if (part.empty() || part == ".")
      next = cur;
    else if (part == "..")
      next = cur->_parent;
    else
      for (Transform* c : cur->_children)
        if (c->_owner->Name() == part) {
          next = c;
          break;
        }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* p = this; p; p = p->_parent)
    if (p == other) return true;
  return false;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

}  // namespace cf
