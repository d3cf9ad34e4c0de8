// Contacts and triggers: what Box2D reports inside the step is recorded (no game code runs while
// the world is locked), then delivered to the components of both sides after it.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/SceneObject.h"

namespace cf {

namespace {

std::uint64_t PairKey(ObjectId trigger, ObjectId body) {
  return (static_cast<std::uint64_t>(trigger.index) << 32) | body.index;
}

}  // namespace

// ---- pending events and the trigger pair index ----

bool PendingEvent::SamePair(const PendingEvent& o) const {
  if (IsTrigger() != o.IsTrigger()) return false;
  if (IsTrigger()) return a.collider == o.a.collider && otherBodyKey == o.otherBodyKey;
  return (a.collider == o.a.collider && b.collider == o.b.collider) ||
         (a.collider == o.b.collider && b.collider == o.a.collider);
}

std::size_t PairIndex::Hash(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  return static_cast<std::size_t>(k);
}

int PairIndex::Find(std::uint64_t key, const std::vector<TriggerPair>& pairs) const {
  if (_slots.empty()) return -1;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = Hash(key) & mask; _slots[i] >= 0; i = (i + 1) & mask)
    if (pairs[static_cast<std::size_t>(_slots[i])].key == key) return _slots[i];
  return -1;
}

void PairIndex::Grow(const std::vector<TriggerPair>& pairs) {
  const std::size_t size = std::max<std::size_t>(64, _slots.size() * 2);
  _slots.assign(size, -1);
  _used = 0;
  const std::size_t mask = size - 1;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    std::size_t i = Hash(pairs[k].key) & mask;
    while (_slots[i] >= 0) i = (i + 1) & mask;
    _slots[i] = static_cast<int>(k);
    ++_used;
  }
}

void PairIndex::Insert(std::uint64_t key, int index, const std::vector<TriggerPair>& pairs) {
  if ((_used + 1) * 2 > _slots.size()) {
    Grow(pairs);  // rebuilt from `pairs`, which already holds the new entry
    return;
  }
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (_slots[i] >= 0) i = (i + 1) & mask;
  _slots[i] = index;
  ++_used;
}

void PairIndex::Erase(std::uint64_t key, const std::vector<TriggerPair>& pairs) {
  if (_slots.empty()) return;
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (_slots[i] >= 0 && pairs[static_cast<std::size_t>(_slots[i])].key != key) i = (i + 1) & mask;
  if (_slots[i] < 0) return;
  _slots[i] = -1;
  --_used;
  // Shift later entries of the same probe run back so that lookups never stop at the hole.
  std::size_t j = i;
  for (;;) {
    j = (j + 1) & mask;
    if (_slots[j] < 0) break;
    const std::size_t home = Hash(pairs[static_cast<std::size_t>(_slots[j])].key) & mask;
    const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (between) continue;
    _slots[i] = _slots[j];
    _slots[j] = -1;
    i = j;
  }
}

void PairIndex::Replace(std::uint64_t key, int index, const std::vector<TriggerPair>& pairs) {
  if (_slots.empty()) return;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = Hash(key) & mask; _slots[i] >= 0; i = (i + 1) & mask)
    if (pairs[static_cast<std::size_t>(_slots[i])].key == key) {
      _slots[i] = index;
      return;
    }
}

// ---- contact recording (inside the step, or while shapes are removed) ----

void WorldImpl::SideOf(const Collider2D& c, EventSide& side) const {
  side.collider = c.Id();
  const BodyRec* r = c._rec;
  side.body = r && r->owner ? r->owner->Id() : ObjectId{};
  side.bodyObject = r && r->object != c.GetObject() ? r->object->Id() : ObjectId{};
}

void WorldImpl::FillContact(b2Contact* c, PendingEvent& e) const {
  const b2Body* ba = c->GetFixtureA()->GetBody();
  const b2Body* bb = c->GetFixtureB()->GetBody();
  e.relativeVelocity = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
  const b2Manifold* m = c->GetManifold();
  e.pointCount = static_cast<std::uint8_t>(std::min(m->pointCount, 2));
  if (e.pointCount == 0) return;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  e.normal = FromB2(wm.normal);
  for (int i = 0; i < e.pointCount; ++i) {
    e.points[i] = FromB2(wm.points[i]);
    e.separations[i] = wm.separations[i];
    e.normalImpulses[i] = m->points[i].normalImpulse;
    e.tangentImpulses[i] = m->points[i].tangentImpulse;
  }
}

// Box2D calls PreSolve for every touching solid contact that has an awake body, first while it
// updates the contacts at the start of the step (with the contact's data at hand), and again for
// the few contacts that continuous collision revisits after the solver ran (PostSolve marks that
// point). The first round gives one stay per contact, in the world's contact order.
void WorldImpl::PreSolve(b2Contact* contact, const b2Manifold*) {
  if (!_collectStays) return;
  // From the fixtures' handles, which Box2D has at hand, to the listener bits: no collider is
  // touched for a contact that nobody hears.
  const int sa = SlotOfHandle(contact->GetFixtureA()->GetUserData().pointer);
  const int sb = SlotOfHandle(contact->GetFixtureB()->GetUserData().pointer);
  if (sa < 0 || sb < 0 || !((ListenMaskOfSlot(sa) | ListenMaskOfSlot(sb)) & 4u)) return;
  Collider2D* A = _colliderSlots[static_cast<std::size_t>(sa)];
  Collider2D* B = _colliderSlots[static_cast<std::size_t>(sb)];
  if (!A || !B) return;
  PendingEvent& e = _stays.emplace_back();
  e = PendingEvent();
  e.kind = PendingEvent::CollisionStay;
  SideOf(*A, e.a);
  SideOf(*B, e.b);
  FillContact(contact, e);
}

// After the solver, before continuous collision. Box2D sweeps every dynamic body against every
// wall it has a contact with, and a sweep that starts touching costs a sub-step of its own: a pile
// pressed against its walls, or balls rolling fast along a drawn line, pay that on every step.
// Such a contact has just been solved, so the body no longer moves into that wall; what it could
// still pass is a wall it has not reached, and those contacts are swept as before. A body that
// moves less than the threshold in the step cannot pass anything and is left out altogether.
void WorldImpl::PostSolve(b2Contact* c, const b2ContactImpulse*) {
  _collectStays = false;
  if (!_sparingSweeps) return;
  b2Body* a = c->GetFixtureA()->GetBody();
  b2Body* b = c->GetFixtureB()->GetBody();
  const bool dynA = a->GetType() == b2_dynamicBody, dynB = b->GetType() == b2_dynamicBody;
  if (dynA && dynB) {
    // Never swept (neither is a bullet), but Box2D still looks at each of them again for every
    // sweep it makes in the step; a disabled contact it passes over at once.
    if (!a->IsBullet() && !b->IsBullet()) {
      c->SetEnabled(false);
      _unswept.push_back(c);
    }
    return;
  }
  if (!dynA && !dynB) return;
  b2Body* body = dynA ? a : b;
  const b2Body* wall = dynA ? b : a;
  if (body->IsBullet()) return;
  if (wall->GetType() == b2_kinematicBody &&
      (wall->GetLinearVelocity().LengthSquared() > 0.0f || wall->GetAngularVelocity() != 0.0f))
    return;
  const BodyRec* rec = RecOf(body);
  const float extent = rec ? rec->extent : 0.0f;
  float travel =
      (body->GetLinearVelocity().Length() + std::fabs(body->GetAngularVelocity()) * extent) * _stepDt;
  if (travel >= _sweepThreshold && c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    const b2Vec2 towardsBody = dynA ? -wm.normal : wm.normal;
    float approach = 0.0f;
    for (int i = 0; i < c->GetManifold()->pointCount; ++i)
      approach = std::max(approach, -b2Dot(body->GetLinearVelocityFromWorldPoint(wm.points[i]), towardsBody));
    travel = approach * _stepDt;
  }
  if (travel >= _sweepThreshold) return;
  c->SetEnabled(false);
  _unswept.push_back(c);
}

void WorldImpl::Record(PendingEvent& e) {
  (_inStep ? _queue : _immediate).push_back(e);
}

// The solid-contact event that a contact beginning or ending records, with both sides filled in;
// false when there is none: a trigger overlap (counted per body instead), a collider already gone,
// or nobody on either side listening to collisions.
bool WorldImpl::StartContactEvent(b2Contact* contact, bool begins, PendingEvent& e) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (fa->IsSensor() || fb->IsSensor()) {
    b2Fixture* trigger = fa->IsSensor() ? fa : fb;
    b2Fixture* other = trigger == fa ? fb : fa;
    if (begins)
      TriggerBegin(trigger, other);
    else
      TriggerEnd(trigger, other);
    return false;
  }
  Collider2D* A = ColliderOf(fa);
  Collider2D* B = ColliderOf(fb);
  if (!A || !B) return false;
  if (_inStep && !((ListenMask(*A) | ListenMask(*B)) & 1u)) return false;
  e.kind = begins ? PendingEvent::CollisionEnter : PendingEvent::CollisionExit;
  SideOf(*A, e.a);
  SideOf(*B, e.b);
  return true;
}

void WorldImpl::BeginContact(b2Contact* contact) {
  PendingEvent e;
  if (!StartContactEvent(contact, true, e)) return;
  FillContact(contact, e);
  Record(e);
}

void WorldImpl::EndContact(b2Contact* contact) {
  PendingEvent e;
  if (!StartContactEvent(contact, false, e)) return;
  const b2Body* ba = contact->GetFixtureA()->GetBody();
  const b2Body* bb = contact->GetFixtureB()->GetBody();
  e.relativeVelocity = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
  Record(e);
}

void WorldImpl::TriggerBegin(b2Fixture* tf, b2Fixture* of) {
  Collider2D* T = ColliderOf(tf);
  Collider2D* O = ColliderOf(of);
  if (!T || !O || !O->_rec) return;
  const ObjectId bodyKey = O->_rec->ownerId;
  const std::uint64_t key = PairKey(T->Id(), bodyKey);
  const int idx = _pairIndex.Find(key, _pairs);
  if (idx >= 0) {
    ++_pairs[static_cast<std::size_t>(idx)].count;
    return;
  }
  TriggerPair p;
  p.trigger = T->Id();
  p.otherBody = bodyKey;
  p.representative = O->Id();
  p.count = 1;
  p.key = key;
  _pairs.push_back(p);
  _pairIndex.Insert(key, static_cast<int>(_pairs.size() - 1), _pairs);
  if (_inStep && !((ListenMask(*T) | ListenMask(*O)) & 2u)) return;
  PendingEvent e;
  e.kind = PendingEvent::TriggerEnter;
  SideOf(*T, e.a);
  SideOf(*O, e.b);
  e.otherBodyKey = bodyKey;
  e.relativeVelocity = FromB2(of->GetBody()->GetLinearVelocity() - tf->GetBody()->GetLinearVelocity());
  Record(e);
}

void WorldImpl::TriggerEnd(b2Fixture* tf, b2Fixture* of) {
  Collider2D* T = ColliderOf(tf);
  Collider2D* O = ColliderOf(of);
  if (!T || !O || !O->_rec) return;
  const ObjectId bodyKey = O->_rec->ownerId;
  const std::uint64_t key = PairKey(T->Id(), bodyKey);
  const int idx = _pairIndex.Find(key, _pairs);
  if (idx < 0) return;
  TriggerPair& p = _pairs[static_cast<std::size_t>(idx)];
  if (--p.count > 0) {
    if (p.representative == O->Id())
      for (Collider2D* c : O->_rec->colliders)
        if (c != O) {
          p.representative = c->Id();
          break;
        }
    return;
  }
  _pairIndex.Erase(key, _pairs);
  const std::size_t last = _pairs.size() - 1;
  if (static_cast<std::size_t>(idx) != last) {
    _pairs[static_cast<std::size_t>(idx)] = _pairs[last];
    _pairIndex.Replace(_pairs[static_cast<std::size_t>(idx)].key, idx, _pairs);
  }
  _pairs.pop_back();
  if (_inStep && !((ListenMask(*T) | ListenMask(*O)) & 2u)) return;
  PendingEvent e;
  e.kind = PendingEvent::TriggerExit;
  SideOf(*T, e.a);
  SideOf(*O, e.b);
  e.otherBodyKey = bodyKey;
  e.relativeVelocity = FromB2(of->GetBody()->GetLinearVelocity() - tf->GetBody()->GetLinearVelocity());
  Record(e);
}

void WorldImpl::SayGoodbye(b2Joint* joint) {
  const int slot = SlotOfHandle(joint->GetUserData().pointer);
  if (slot < 0 || slot >= static_cast<int>(_jointSlots.size())) return;
  if (Joint2D* j = _jointSlots[static_cast<std::size_t>(slot)]) {
    j->_joint = nullptr;
    j->_dirty = true;
  }
}

// ---- delivery ----

std::uint8_t WorldImpl::ScanListeners(const SceneObject* obj) {
  std::uint8_t m = 0;
  for (const auto& comp : obj->Components()) {
    const Component* k = comp.get();
    if (!k->Enabled() || k->IsDestroying()) continue;
    const std::uint32_t f = k->Type().callbacks;
    if (f & kCallbackCollision) m |= 1u;
    if (f & kCallbackTrigger) m |= 2u;
    if (f & kCallbackCollisionStay) m |= 4u;
    if (f & kCallbackTriggerStay) m |= 8u;
  }
  return m;
}

std::uint8_t WorldImpl::ListenMaskOfSlot(int slot) {
  std::uint8_t& m = _listenBySlot[static_cast<std::size_t>(slot)];
  if (m != kListenUnknown) return m;
  const Collider2D* c = _colliderSlots[static_cast<std::size_t>(slot)];
  m = 0;
  if (!c) return m;
  m = ScanListeners(c->GetObject());
  if (c->_rec && c->_rec->object != c->GetObject()) m |= ScanListeners(c->_rec->object);
  return m;
}

// Looked up again only after a listener came, went or was switched on or off somewhere.
void WorldImpl::RefreshListenMasks() {
  const std::uint32_t revision = Component::EventListenerRevision();
  if (revision == _listenRevision) return;
  _listenRevision = revision;
  std::fill(_listenBySlot.begin(), _listenBySlot.end(), kListenUnknown);
}

void WorldImpl::CollectRecipients(const Collider2D& c, const EventSide& side, std::uint32_t flag) {
  auto add = [&](const SceneObject* o) {
    // An object being destroyed hears nothing more, even from components not yet switched off.
    if (o->IsDestroying()) return;
    for (const auto& comp : o->Components()) {
      Component* k = comp.get();
      if ((k->Type().callbacks & flag) && k->IsActiveAndEnabled() && !k->IsDestroying())
        _recipients.push_back({k, k->Id()});
    }
  };
  add(c.GetObject());
  if (side.bodyObject.IsSet())
    if (auto* o = ResolveAs<SceneObject>(side.bodyObject)) add(o);
}

void WorldImpl::Deliver(const PendingEvent& e) {
  if (_tearingDown) return;
  const bool trigger = e.IsTrigger();
  const bool stay = e.kind == PendingEvent::CollisionStay || e.kind == PendingEvent::TriggerStay;
  const std::uint32_t flag = stay ? (trigger ? kCallbackTriggerStay : kCallbackCollisionStay)
                                  : (trigger ? kCallbackTrigger : kCallbackCollision);
  for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
    const bool sideA = sideIndex == 0;
    const EventSide& own = sideA ? e.a : e.b;
    const EventSide& oth = sideA ? e.b : e.a;
    Collider2D* ownC = ResolveAs<Collider2D>(own.collider);
    Collider2D* othC = ResolveAs<Collider2D>(oth.collider);
    if (!ownC || !othC) return;
    const std::size_t mark = _recipients.size();
    CollectRecipients(*ownC, own, flag);
    const std::size_t end = _recipients.size();
    if (end == mark) continue;
    Collision2D col;
    if (!trigger) {
      col.collider = othC;
      col.body = ResolveAs<Body2D>(oth.body);
      col.ownCollider = ownC;
      col.ownBody = ResolveAs<Body2D>(own.body);
      col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
      col.contactCount = e.pointCount;
      const Vec2 n = sideA ? -e.normal : e.normal;  // from the other collider towards ours
      for (int i = 0; i < e.pointCount; ++i) {
        ContactPoint2D& cp = col.contacts[i];
        cp.point = e.points[i];
        cp.normal = n;
        cp.separation = e.separations[i];
        cp.normalImpulse = e.normalImpulses[i];
        cp.tangentImpulse = e.tangentImpulses[i];
        cp.relativeVelocity = col.relativeVelocity;
        cp.collider = col.collider;
        cp.body = col.body;
        cp.ownCollider = col.ownCollider;
        cp.ownBody = col.ownBody;
      }
    }
    ++_callbackDepth;
    _frames.push_back({&e, sideIndex, mark, end});
    const std::size_t frame = _frames.size() - 1;
    for (std::size_t i = mark; i < end; ++i) {
      const Recipient r = _recipients[i];
      _frames[frame].called = i + 1;
      if (!IsAlive(own.collider) || !IsAlive(oth.collider)) break;
      if (!Resolve(r.id) || !r.component->IsActiveAndEnabled() || r.component->IsDestroying() ||
          r.component->GetObject()->IsDestroying())
        continue;
      if (e.IsExit() && NeverEntered(e, sideIndex, r.id)) continue;
      if (trigger) {
        if (e.kind == PendingEvent::TriggerEnter)
          r.component->OnTriggerEnter2D(othC);
        else if (e.kind == PendingEvent::TriggerExit)
          r.component->OnTriggerExit2D(othC);
        else
          r.component->OnTriggerStay2D(othC);
      } else {
        // A body destroyed by an earlier recipient must not be handed on.
        if (col.body && !IsAlive(oth.body)) col.body = nullptr;
        if (col.ownBody && !IsAlive(own.body)) col.ownBody = nullptr;
        for (int k = 0; k < col.contactCount; ++k) {
          col.contacts[k].body = col.body;
          col.contacts[k].ownBody = col.ownBody;
        }
        if (e.kind == PendingEvent::CollisionEnter)
          r.component->OnCollisionEnter2D(col);
        else if (e.kind == PendingEvent::CollisionExit)
          r.component->OnCollisionExit2D(col);
        else
          r.component->OnCollisionStay2D(col);
      }
    }
    _frames.pop_back();
    --_callbackDepth;
    _recipients.resize(mark);
  }
}

bool WorldImpl::NeverEntered(const PendingEvent& exit, int side, ObjectId recipient) const {
  // An exit can overtake its own enter: a recipient of the enter destroys one of the two
  // colliders at once, and the exit is delivered while the enter is still being handed out. Those
  // who have not had the enter yet do not get the exit either.
  for (const DeliveryFrame& f : _frames) {
    if (!f.event->IsEnter() || !f.event->SamePair(exit)) continue;
    if (side > f.side) return true;
    if (side < f.side) continue;
    for (std::size_t j = f.called; j < f.end && j < _recipients.size(); ++j)
      if (_recipients[j].id == recipient) return true;
  }
  return false;
}

void WorldImpl::DeliverQueue() {
  _queuePhase = true;
  for (_deliverIndex = 0; _deliverIndex < _queue.size(); ++_deliverIndex) {
    const PendingEvent e = _queue[_deliverIndex];
    if (!e.cancelled) Deliver(e);
  }
  _queue.clear();
  _queuePhase = false;
}

void WorldImpl::DeliverStays() {
  _stayPhase = true;
  for (_stayIndex = 0; _stayIndex < _stays.size(); ++_stayIndex) {
    const PendingEvent e = _stays[_stayIndex];
    if (!e.cancelled) Deliver(e);
  }
  _stays.clear();
  _stayPhase = false;
}

bool WorldImpl::WasCancelled(const PendingEvent& e, std::size_t from) const {
  for (std::size_t i = from; i < _cancelled.size(); ++i)
    if (_cancelled[i].SamePair(e)) return true;
  return false;
}

void WorldImpl::CancelPendingOf(const Collider2D& c) {
  // Runs while the collider still exists, just before its shapes go. Events of it that are still
  // waiting for delivery would otherwise reach nobody or name a freed collider: an enter is
  // withdrawn (with the exit that would follow it), an exit is delivered now.
  const ObjectId id = c.Id();
  const std::size_t from = _cancelled.size();
  if (_queuePhase)
    for (std::size_t i = _deliverIndex + 1; i < _queue.size(); ++i) {
      PendingEvent& e = _queue[i];
      if (e.cancelled || (e.a.collider != id && e.b.collider != id)) continue;
      e.cancelled = true;
      if (e.IsEnter()) {
        _cancelled.push_back(e);
      } else if (e.IsExit() && !WasCancelled(e, from)) {
        const PendingEvent copy = e;
        Deliver(copy);
      }
    }
  if (_stayPhase || _queuePhase)
    for (std::size_t i = _stayPhase ? _stayIndex + 1 : 0; i < _stays.size(); ++i) {
      PendingEvent& e = _stays[i];
      if (e.a.collider == id || e.b.collider == id) e.cancelled = true;
    }
}

void WorldImpl::DeliverImmediate(std::size_t mark, std::size_t cancelledFrom) {
  for (std::size_t i = mark; i < _immediate.size(); ++i) {
    const PendingEvent e = _immediate[i];
    if (e.IsExit() && WasCancelled(e, cancelledFrom)) continue;
    Deliver(e);
  }
  _immediate.resize(mark);
}

}  // namespace cf
