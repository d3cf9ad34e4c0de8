#pragma once
// A scene object: name, tag, layer, active flag, transform (with parent and children) and the
// components attached to it. Owned by its scene.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace cf {

class Scene;

class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  Scene* GetScene() const { return _scene; }
  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  // Layers are 0-31. Systems that filter by layer (physics) see the change before their next step.
  void SetLayer(int layer);
  void SetLayerRecursively(int layer);

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  // Components. AddComponent on an active object runs Awake and OnEnable at once (or, inside a
  // template instantiation, once the whole template is built).
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponentOfType(TypeOf<T>()));
  }
  Component* AddComponentOfType(const ComponentType& type);
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  // A final type is found by its registered type, which every component carries; others need a
  // dynamic_cast (the component may be of a type derived from T).
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_final_v<T>) {
      const ComponentType* type = &TypeOf<T>();
      for (const auto& c : _components)
        if (&c->Type() == type && !c->IsDestroying()) return static_cast<T*>(c.get());
    } else {
      for (const auto& c : _components)
        if (auto* p = dynamic_cast<T*>(c.get()); p && !c->IsDestroying()) return p;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    if constexpr (std::is_final_v<T>) {
      const ComponentType* type = &TypeOf<T>();
      for (const auto& c : _components)
        if (&c->Type() == type && !c->IsDestroying()) out.push_back(static_cast<T*>(c.get()));
    } else {
      for (const auto& c : _components)
        if (auto* p = dynamic_cast<T*>(c.get()); p && !c->IsDestroying()) out.push_back(p);
    }
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* p = GetComponent<T>()) return p;
    for (Transform* c : _transform.Children())
      if (T* p = c->GetObject()->template GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents<T>(out);
    for (Transform* c : _transform.Children())
      c->GetObject()->template GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &_transform; t; t = t->Parent())
      if (T* p = t->GetObject()->template GetComponent<T>()) return p;
    return nullptr;
  }

  // Internal: used by the scene and the transform.
  int RootIndex() const;
  void BeforeReparent();
  void AfterReparent();

 private:
  friend class Scene;
  friend class Component;
  explicit SceneObject(Scene* scene, std::string name);
  void RefreshActiveInHierarchy();
  void ActivateComponents();
  void DeactivateComponents();

  Scene* _scene;
  std::size_t _sceneIndex = 0;  // slot in the scene's object list
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _wasActiveBeforeReparent = true;
  Transform _transform;
  std::vector<std::unique_ptr<Component>> _components;
};

// Destruction (see Component.h for when it takes effect).
void Destroy(SceneObject* obj, float delaySeconds = 0.0f);
void Destroy(Component* component, float delaySeconds = 0.0f);
void DestroyImmediate(SceneObject* obj);
void DestroyImmediate(Component* component);

template <class T>
T* Component::GetComponent() const {
  return _object->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return _object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return _object->GetComponentInParent<T>();
}

}  // namespace cf
