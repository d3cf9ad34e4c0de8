/*
 * Keeps an object's effective active state in step with its ancestors and tells the owning scene
 * about changes to layer, components and root status. SetActive and reparenting both end in the
 * same refresh, which goes down the tree only where the result changed. Transform::SetParent calls
 * BeforeReparent and AfterReparent around the change of links. The free destroy functions ignore
 * null and leave the rest to the scene.
 */
#include "engine/scene/SceneObject.h"

#include "engine/scene/Scene.h"

namespace cf {

SceneObject::SceneObject(Scene* scene, std::string name)
    : _scene(scene), _name(std::move(name)), _transform(this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  // An out-of-range layer is dropped silently, and an unchanged one raises no event.
  if (layer < 0 || layer > 31 || layer == _layer) return;
  _layer = layer;
  _scene->LayerChanged.Raise(this);
}

void SceneObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* c : _transform.Children()) c->GetObject()->SetLayerRecursively(layer);
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RefreshActiveInHierarchy();
}

// With its own flag set under an inactive parent, the object stays inactive; when the parent
// activates, this runs again from the parent's loop.
void SceneObject::RefreshActiveInHierarchy() {
  Transform* p = _transform.Parent();
  bool now = _activeSelf && (!p || p->GetObject()->_activeInHierarchy);
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  if (now) {
    // Parents first, so that a child's Awake sees its parent ready.
    _scene->OnObjectActivated(this);
    // Indexing and rereading the size keeps the loop valid if a callback adds children, which
    // could invalidate iterators.
    for (std::size_t i = 0; i < _transform.Children().size(); ++i)
      _transform.Children()[i]->GetObject()->RefreshActiveInHierarchy();
  } else {
    // The reverse order of activation: children are switched off before their parent is reported.
    for (std::size_t i = 0; i < _transform.Children().size(); ++i)
      _transform.Children()[i]->GetObject()->RefreshActiveInHierarchy();
    _scene->OnObjectDeactivated(this);
  }
}

Component* SceneObject::AddComponentOfType(const ComponentType& type) {
  if (!type.create) throw std::logic_error("Component type " + type.name + " cannot be created");
  std::unique_ptr<Component> c(type.create());
  c->_object = this;
  c->_type = &type;
  c->CountLive(+1);
  Component* raw = c.get();
  // Stored before the scene is told, so GetComponent already finds it during that call.
  _components.push_back(std::move(c));
  _scene->OnComponentAdded(raw);
  return raw;
}

int SceneObject::RootIndex() const {
  return _scene->RootIndexOf(this);
}

// Must run while the old parent is still linked, since a null parent is what marks a root.
void SceneObject::BeforeReparent() {
  _wasActiveBeforeReparent = _activeInHierarchy;
  if (!_transform.Parent()) _scene->RemoveRoot(this);
}

void SceneObject::AfterReparent() {
  if (!_transform.Parent()) _scene->AddRoot(this);
  RefreshActiveInHierarchy();
}

void Destroy(SceneObject* obj, float delaySeconds) {
  if (obj) obj->GetScene()->MarkForDestroy(obj, delaySeconds);
}
void Destroy(Component* component, float delaySeconds) {
  if (component) component->GetScene()->MarkForDestroy(component, delaySeconds);
}
void DestroyImmediate(SceneObject* obj) {
  if (obj) obj->GetScene()->DestroyNow(obj);
}
void DestroyImmediate(Component* component) {
  if (component) component->GetScene()->DestroyNow(component);
}

}  // namespace cf
