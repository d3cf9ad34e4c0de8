#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cf {

Transform& Component::GetTransform() const {
  return _object->GetTransform();
}
Scene* Component::GetScene() const {
  return _object->GetScene();
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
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
