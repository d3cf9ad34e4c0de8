#pragma once
// Templates and scenes as JSON files.
//
// A template file is one object; a scene file is {"objects": [ ...objects... ]}. An object:
//   {
//     "name": "Ball", "tag": "Ball", "layer": "SmallBall0" (or 16), "active": true,
//     "position": [x, y] or [x, y, z], "rotation": z-degrees or [x, y, z] Euler degrees,
//     "scale": s or [x, y] or [x, y, z],
//     "components": [ { "type": "CircleCollider2D", "enabled": true, "radius": 0.25 }, ... ],
//     "children": [ ...objects... ]
//   }
// A child may instead be an instance of another template, with the same keys to change its root
// and "overrides" to change objects inside it (path relative to the instance root, "." for the
// root itself; a component key is the type name, "Type#1" for the second of that type):
//   { "template": "Templates/Balls/SmallBall", "name": "B1", "position": [1, 2],
//     "overrides": { "Visual": { "active": false, "MeshRenderer": { "material": "..." } } },
//     "components": [ ...added... ], "children": [ ...added... ] }
// Keys that begin with "//" are comments. Field values are read by the component's field table;
// references are paths (see FieldCodec<Ref<U>> in Fields.h), resources are resource paths.
//
// Loading checks everything once: malformed JSON, unknown component types and fields, values of
// the wrong type and references that do not resolve are errors naming the file, the object path
// inside it and the field.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Math.h"
#include "engine/templates/Fields.h"

namespace cf {

class Scene;
class SceneObject;
class Transform;
struct ComponentType;
class Template;
class Component;

struct TemplateComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  nlohmann::json fields;  // the entry without "type" and "enabled"
};

struct TemplateNode {
  std::string path;  // object path inside the file, for messages
  std::string name;
  bool hasName = false;
  std::string tag;
  bool hasTag = false;
  int layer = 0;
  bool hasLayer = false;
  bool active = true;
  bool hasActive = false;
  Vec3 position{0.0f};
  bool hasPosition = false;
  Quat rotation{1, 0, 0, 0};
  bool hasRotation = false;
  Vec3 scale{1.0f};
  bool hasScale = false;
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;
  const Template* nested = nullptr;  // this node is an instance of another template
  nlohmann::json overrides;          // for nested instances
  // The node once its templates are expanded: how many objects it makes and how deep they go.
  long long objects = 1;
  int depth = 1;
};

class Template {
 public:
  // Bounds of what one file may expand to. Every object of an instance is built when it is
  // placed, so 30 templates that each hold the next twice (2^30 objects) would never finish, and
  // objects nested thousands deep would overflow the stack; a file past a bound is refused, the
  // error naming the file where the bound was passed.
  static constexpr long long kMaxObjects = 10000;
  static constexpr int kMaxDepth = 64;            // objects inside objects, templates expanded
  static constexpr int kMaxTemplateNesting = 16;  // templates inside templates

  const std::string& Path() const { return _path; }  // resource path
  const std::string& File() const { return _file; }  // file name used in messages
  bool IsScene() const { return _isScene; }
  const std::vector<TemplateNode>& Roots() const { return _roots; }

 private:
  friend struct TemplateAccess;
  std::string _path;
  std::string _file;
  bool _isScene = false;
  std::vector<TemplateNode> _roots;
};

class TemplateLibrary {
 public:
  // Loads, checks and caches a template or scene by resource path ("Templates/Balls/SmallBall").
  // Null on failure, with `error` set to the first fault found.
  static const Template* Load(const std::string& path, std::string* error = nullptr);
  // Compiles text as if it were the file at `path` (tests, tools). Not cached unless `cache`.
  static const Template* LoadFromText(const std::string& path, const std::string& text, std::string* error,
                                      bool cache = false);
  static void ClearCache();
  // Compiles and checks a file without caching it (validation of data).
  static bool Check(const std::string& path, std::string* error);
  // The same for text that stands for the file at `path`; nothing is kept (fuzzing, tools).
  static bool CheckText(const std::string& path, const std::string& text, std::string* error);
};

// Instantiates `t` (a template, one root) as a child of `parent` (or a root of `scene`), keeping
// the template root's own local pose.
SceneObject* Instantiate(Scene& scene, const Template& t, Transform* parent = nullptr);
// Same, placed at a world position and rotation.
SceneObject* Instantiate(Scene& scene, const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
// Creates every object of a scene file in `scene`. False (with `error`) if a reference fails.
bool LoadSceneObjects(Scene& scene, const Template& t, std::string* error);

// The first component of type `type` that `node` declares, or null.
const TemplateComponent* FindComponent(const TemplateNode& node, const ComponentType& type);
// What a template gives one of its components, read through the component's field table into
// `out`: an object of that type in no scene (a fresh one holds the defaults). References are left
// unset, as they name objects of an instance that does not exist; OnLoaded is not called. For code
// that needs a template's settings without building it. False with `error` when a field does not
// read (the template was checked when it loaded, so that means a type mismatch: out's type is not
// the component's).
bool ReadComponentFields(const TemplateComponent& c, const ComponentType& type, Component& out,
                         std::string* error = nullptr);
template <class T>
bool ReadComponentFields(const TemplateComponent& c, T& out, std::string* error = nullptr) {
  return ReadComponentFields(c, TypeOf<T>(), out, error);
}

// A template referenced by resource path from data; loaded when first asked for.
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(std::string path) : _path(std::move(path)) {}
  const std::string& Path() const { return _path; }
  bool IsSet() const { return !_path.empty(); }
  // Null (with a logged error) when the template cannot be loaded.
  const Template* Get() const;

 private:
  std::string _path;
  mutable const Template* _cached = nullptr;
};

template <>
struct FieldCodec<TemplateRef> {
  static bool Read(const nlohmann::json& j, TemplateRef& o, FieldContext& c);
  static std::string Type() { return "path to a template"; }
  static void Write(const TemplateRef& o, nlohmann::json& j) {
    if (o.IsSet())
      codec::Write(o.Path(), j);
    else
      codec::WriteNull(j);
  }
};

}  // namespace cf
