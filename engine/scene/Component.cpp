/*
 * Keeps global tallies of living components per callback bit, and passes requests for transforms,
 * routines and enabling on to the owning object or its scene. The destructor takes a component out
 * of the tallies through CountLive. Changes to components with physics event callbacks also raise
 * a revision number, so a cached set of listeners can be checked by comparing numbers.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cf {

namespace {
int g_liveWithCallback[32];  // by bit of ComponentCallback
std::uint32_t g_eventListenerRevision = 1;
constexpr std::uint32_t kEventCallbacks =
    kCallbackCollision | kCallbackTrigger | kCallbackCollisionStay | kCallbackTriggerStay;
}  // namespace

Component::~Component() {
  CountLive(-1);
}

void Component::CountLive(int delta) const {
  if (!_type) return;
  if (_type->callbacks & kEventCallbacks) ++g_eventListenerRevision;
  // Each set bit selects its counter: callbacks 0b1001 (update and collision) changes counters 0
  // and 3.
  for (std::uint32_t f = _type->callbacks, bit = 0; f; f >>= 1, ++bit)
    if (f & 1u) g_liveWithCallback[bit] += delta;
}

int Component::LiveWithCallback(ComponentCallback flag) {
  int bit = 0;
  while (bit < 31 && !((static_cast<std::uint32_t>(flag) >> bit) & 1u)) ++bit;
  return g_liveWithCallback[bit];
}

std::uint32_t Component::EventListenerRevision() {
  return g_eventListenerRevision;
}

Transform& Component::GetTransform() const {
  return _object->GetTransform();
}
Scene* Component::GetScene() const {
  return _object->GetScene();
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // Raised before the scene runs OnEnable or OnDisable, so those hooks already see the new
  // revision.
  if (_type && (_type->callbacks & kEventCallbacks)) ++g_eventListenerRevision;
  _object->GetScene()->OnComponentEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const {
  return _enabled && _object->ActiveInHierarchy() && !IsDestroying();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!_object->ActiveInHierarchy()) return {};  // an inactive object runs no routines
  return GetScene()->Routines().Start(Id(), std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
  GetScene()->Routines().Stop(handle);
}
void Component::StopAllRoutines() {
  GetScene()->Routines().StopAll(Id());
}

}  // namespace cf
