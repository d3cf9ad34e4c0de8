// Pair-wise collision ignore: two colliders that must not touch, whatever their layers say.
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace cf {

bool WorldImpl::IgnoresPair(const b2Fixture* a, const b2Fixture* b) const {
  const Collider2D* ca = ColliderOf(a);
  const Collider2D* cb = ColliderOf(b);
  return ca && cb && ignoredPairs.Contains(ca->Id(), cb->Id());
}

void WorldImpl::SetIgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
  if (!ignoredPairs.Set(a.Id(), b.Id(), ignore)) return;
  // Contacts the pair has now are filtered again at the next step: an ignored pair's contact ends
  // there (with its exit events), an unignored pair's starts again if the shapes overlap.
  for (b2Fixture* f : a._fixtures) f->Refilter();
  for (b2Fixture* f : b._fixtures) f->Refilter();
  if (a._rec && a._rec->body->GetType() != b2_staticBody) a._rec->body->SetAwake(true);
  if (b._rec && b._rec->body->GetType() != b2_staticBody) b._rec->body->SetAwake(true);
}

void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
  if (&a == &b) {
    Log::Error("Physics2D.IgnoreCollision of a collider with itself; ignored");
    return;
  }
  Scene* sa = a.GetScene();
  if (!sa || sa != b.GetScene()) {
    Log::Error("Physics2D.IgnoreCollision of colliders that are not in one scene; ignored");
    return;
  }
  sa->System<PhysicsWorld>().Impl().SetIgnoreCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) {
  Scene* s = a.GetScene();
  PhysicsWorld* w = s ? s->FindSystem<PhysicsWorld>() : nullptr;
  return w && w->Impl().ignoredPairs.Contains(a.Id(), b.Id());
}

}  // namespace cf
