/*
 * Turns JSON text into checked Template trees, and those trees into live scene objects. A load
 * asks the cache first, then Compiler turns the parsed JSON into nodes, loading placed templates
 * by recursion, and Validate builds the result in a scratch scene before it is cached. Validation,
 * instancing and scene loading share Builder, which creates objects and queues their references,
 * to be bound by path once the objects they may name exist. Compile faults travel as LoadError
 * exceptions, while Builder records its first fault and carries on. Nodes hold nested templates by
 * raw pointer, so the cache must outlive their use.
 */
#include "engine/templates/Template.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/FieldChecks.h"
#include "engine/templates/Schema.h"

namespace cf {

using json = nlohmann::json;

namespace {

// Carries a finished message out of the compile recursion, so that Fail can leave from any depth
// without its callers testing a result.
struct LoadError {
  std::string message;
};

// With a start position of 0, rfind can match only at the beginning: "//note" is a comment, "a//b"
// is an ordinary key.
bool IsComment(const std::string& key) {
  return key.rfind("//", 0) == 0;
}

// Where an object may stand and how far it may be stretched: a level is some hundreds of units
// tall, and shapes grown past these would hand the physics sizes it cannot take.
constexpr float kMaxPosition = 1.0e5f;
// Applies to the numbers written in one node; the product of scales down a chain of parents is not
// checked here.
constexpr float kMaxScale = 1000.0f;

// An empty parent adds no slash, so a root's path is just its name and a child of "Ball" becomes
// "Ball/Visual".
std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// ---------------------------------------------------------------- compile

class Compiler {
 public:
  Compiler(std::string file, std::vector<std::string>& loading) : _file(std::move(file)), _loading(loading) {}

  // Since this does not return, the readers below use a value straight after its check with no
  // else branch.
  [[noreturn]] void Fail(const std::string& objectPath, const std::string& msg) const {
    throw LoadError{_file + ": " + (objectPath.empty() ? "" : objectPath + ": ") + msg};
  }

  // Fills a property and its has-flag together; ApplyProps later touches just the flagged ones, so
  // a key left out keeps whatever the object already has. Builder::ApplyOverrides calls this too,
  // which holds overrides to the same forms and limits as a node's own keys.
  void ReadNodeProps(const json& j, TemplateNode& n, const std::string& objPath) {
    FieldContextStub ctx;
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string()) Fail(objPath, "name: expected a string");
      n.name = it->get<std::string>();
      n.hasName = true;
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (!it->is_string()) Fail(objPath, "tag: expected a string");
      n.tag = it->get<std::string>();
      n.hasTag = true;
    }
    if (auto it = j.find("layer"); it != j.end()) {
      if (it->is_string()) {
        // NameToLayer answers a negative number for a name it does not know.
        n.layer = Layers::NameToLayer(it->get<std::string>());
        if (n.layer < 0) Fail(objPath, "layer: unknown layer \"" + it->get<std::string>() + "\"");
      } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32) {
        n.layer = it->get<int>();
      } else {
        Fail(objPath, "layer: expected a layer name or a number 0-31");
      }
      n.hasLayer = true;
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean()) Fail(objPath, "active: expected true or false");
      n.active = it->get<bool>();
      n.hasActive = true;
    }
    if (auto it = j.find("position"); it != j.end()) {
      if (!codec::ReadVec3(*it, n.position, ctx)) Fail(objPath, "position: " + ctx.error);
      // EachWithin yields a message, empty when the value passes.
      if (const std::string m = EachWithin<Vec3>(kMaxPosition)(n.position); !m.empty())
        Fail(objPath, "position: " + m);
      n.hasPosition = true;
    }
    if (auto it = j.find("rotation"); it != j.end()) {
      if (!codec::ReadRotation(*it, n.rotation, ctx)) Fail(objPath, "rotation: " + ctx.error);
      n.hasRotation = true;
    }
    if (auto it = j.find("scale"); it != j.end()) {
      // Three spellings end in one Vec3: 2 gives (2, 2, 2), [2, 3] gives (2, 3, 1) so that depth
      // stays unscaled, and other values go to the Vec3 codec. The limit is tested afterwards, so
      // it covers all three.
      if (it->is_number()) {
        float s = it->get<float>();
        n.scale = Vec3(s, s, s);
      } else if (it->is_array() && it->size() == 2) {
        Vec2 v;
        if (!codec::ReadVec2(*it, v, ctx)) Fail(objPath, "scale: " + ctx.error);
        n.scale = Vec3(v.x, v.y, 1.0f);
      } else if (!codec::ReadVec3(*it, n.scale, ctx)) {
        Fail(objPath, "scale: " + ctx.error);
      }
      if (const std::string m = EachWithin<Vec3>(kMaxScale)(n.scale); !m.empty())
        Fail(objPath, "scale: " + m);
      n.hasScale = true;
    }
  }

  // Checks component types and field names but leaves the field values as raw JSON. The values
  // first meet their field table when Builder::ReadFields runs, which for a file being loaded
  // happens in Validate.
  void ReadComponents(const json& j, TemplateNode& n, const std::string& objPath) {
    auto it = j.find("components");
    if (it == j.end()) return;
    if (!it->is_array()) Fail(objPath, "components: expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& cj = (*it)[i];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!cj.is_object()) Fail(objPath, where + ": expected an object");
      auto t = cj.find("type");
      if (t == cj.end() || !t->is_string()) Fail(objPath, where + ": missing \"type\"");
      const std::string typeName = t->get<std::string>();
      const ComponentType* type = FindTypeByName(typeName);
      if (!type) Fail(objPath, where + ": unknown component type \"" + typeName + "\"");
      // A type can be registered by name and still have no create function; refusing it here keeps
      // such a type out of AddComponents.
      if (!type->create) Fail(objPath, where + ": component type \"" + typeName + "\" cannot be created");
      TemplateComponent tc;
      tc.type = type;
      tc.fields = json::object();
      // The type key, the enabled flag and comments are stripped, so the stored object holds
      // nothing but names found in the type's field table.
      for (auto f = cj.begin(); f != cj.end(); ++f) {
        const std::string& key = f.key();
        if (key == "type" || IsComment(key)) continue;
        if (key == "enabled") {
          if (!f->is_boolean()) Fail(objPath, typeName + ".enabled: expected true or false");
          tc.enabled = f->get<bool>();
          continue;
        }
        if (!type->fields->Find(key)) Fail(objPath, typeName + "." + key + ": unknown field");
        tc.fields[key] = *f;
      }
      n.components.push_back(std::move(tc));
    }
  }

  // Runs before the properties are read, so a misspelt key such as "postion" is an error instead
  // of a silently missing position. "overrides" is accepted only beside "template"; on a plain
  // object it counts as unknown.
  void CheckKeys(const json& j, const std::string& objPath, bool nested) {
    static const std::set<std::string> plain = {"name",     "tag",   "layer",      "active",  "position",
                                                "rotation", "scale", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (IsComment(k) || plain.count(k)) continue;
      if (nested && (k == "template" || k == "overrides")) continue;
      Fail(objPath, "unknown key \"" + k + "\"");
    }
  }

  TemplateNode CompileNode(const json& j, const std::string& parentPath, std::size_t indexInParent,
                           int depth = 1);
  // Adds a child's expansion to its parent's, refusing a parent past the bounds.
  void Count(TemplateNode& parent, const TemplateNode& child) const;

  std::string _file;
  // One chain shared by reference through the whole recursion: the paths of the files being
  // compiled now, outermost first, this file's included. Compile pushes and restores it.
  std::vector<std::string>& _loading;

  // The vector and rotation codecs need a context just to report their error text; node properties
  // hold no references, so requests are dropped.
  struct FieldContextStub : FieldContext {
    void RequestReference(const std::string&, std::string, std::function<bool(SceneObject*)>) override {}
  };
};

const Template* LoadInternal(const std::string& path, std::vector<std::string>& loading);

// The parent's own totals must be set before the first call: 1 and 1 for a plain object, the
// template root's totals for an instance. A plain parent with two leaf children goes from 1 to 3
// objects and to depth 2. Exactly 10000 objects pass; the sum is capped at 10001, which is enough
// to fail the test.
void Compiler::Count(TemplateNode& parent, const TemplateNode& child) const {
  parent.objects = std::min(parent.objects + child.objects, Template::kMaxObjects + 1);
  parent.depth = std::max(parent.depth, child.depth + 1);
  if (parent.objects > Template::kMaxObjects)
    Fail(parent.path, "expands to more than " + std::to_string(Template::kMaxObjects) +
                          " objects once its templates are placed");
  // Catches depth that comes from templates: a template 40 deep passes when set 24 levels below a
  // root (64 in all) and fails at 25.
  if (parent.depth > Template::kMaxDepth)
    Fail(parent.path, "nests objects more than " + std::to_string(Template::kMaxDepth) +
                          " deep once its templates are placed");
}

// Compiles one object and, by recursion, its children. The depth argument counts nesting within
// this file alone and is tested before descending, which bounds the recursion; Count later
// measures the expanded depth from the leaves upwards.
TemplateNode Compiler::CompileNode(const json& j, const std::string& parentPath, std::size_t indexInParent,
                                   int depth) {
  // The name is not known yet, and an unnamed instance gets it from its template, so early
  // messages use the index, as in "Level/#2". Once the name is settled, n.path takes over.
  std::string provisional = JoinPath(parentPath, "#" + std::to_string(indexInParent));
  if (!j.is_object()) Fail(provisional, "expected an object");
  if (depth > Template::kMaxDepth)
    Fail(provisional, "objects nested more than " + std::to_string(Template::kMaxDepth) + " deep");
  TemplateNode n;
  bool nested = j.contains("template");
  CheckKeys(j, provisional, nested);
  ReadNodeProps(j, n, provisional);
  if (nested) {
    const json& t = j["template"];
    if (!t.is_string()) Fail(provisional, "template: expected a resource path");
    std::string err;
    const std::string tpath = t.get<std::string>();
    for (const std::string& l : _loading)
      if (l == tpath) Fail(provisional, "template: \"" + tpath + "\" contains itself");
    // The chain already includes this file, so with 16 paths in it a further template is refused,
    // even one that sits in the cache.
    if (_loading.size() >= static_cast<std::size_t>(Template::kMaxTemplateNesting))
      Fail(provisional, "template: \"" + tpath + "\" would nest templates more than " +
                            std::to_string(Template::kMaxTemplateNesting) + " deep");
    const Template* sub = nullptr;
    // The inner message is wrapped with this file and object, so a fault deep in a chain reads
    // from the outermost file inwards.
    try {
      sub = LoadInternal(tpath, _loading);
    } catch (const LoadError& e) {
      Fail(provisional, "template: cannot load \"" + tpath + "\": " + e.message);
    }
    if (!sub) Fail(provisional, "template: cannot load \"" + tpath + "\"");
    // The code below and Builder::BuildNested take Roots()[0] without looking, relying on this
    // check.
    if (sub->IsScene() || sub->Roots().size() != 1)
      Fail(provisional, "template: \"" + tpath + "\" is not a template");
    n.nested = sub;
    // The instance and the template's root are one object, so the totals are taken over as they
    // are, with nothing added for this node.
    n.objects = sub->Roots()[0].objects;
    n.depth = sub->Roots()[0].depth;
    // hasName stays false here: the borrowed name serves paths and scopes, and ApplyProps does not
    // set it again.
    if (!n.hasName) n.name = sub->Roots()[0].name;
    if (auto o = j.find("overrides"); o != j.end()) {
      if (!o->is_object()) Fail(provisional, "overrides: expected an object of paths");
      n.overrides = *o;
    }
  } else if (!n.hasName) {
    n.name = "Object";
  }
  n.path = JoinPath(parentPath, n.name);
  ReadComponents(j, n, n.path);
  if (auto c = j.find("children"); c != j.end()) {
    if (!c->is_array()) Fail(n.path, "children: expected an array");
    for (std::size_t i = 0; i < c->size(); ++i) {
      n.children.push_back(CompileNode((*c)[i], n.path, i, depth + 1));
      // Counting after each child stops the compile at the first one that passes a bound, before
      // its later siblings are read.
      Count(n, n.children.back());
    }
  }
  return n;
}

// ---------------------------------------------------------------- build

// The top-level objects of one file, under the names they have in that file (an instance may be
// renamed by its parent file; paths inside the template still use the template's own names).
using Scope = std::vector<std::pair<std::string, SceneObject*>>;

// Creates objects depth first and serves as the FieldContext for their field tables, so a
// reference met while reading a field comes back into RequestReference. After building, a caller
// has two results to look at: ResolveAll for references, and ok with firstError for field and
// override faults.
class Builder : public FieldContext {
 public:
  Builder(Scene& scene) : _scene(scene) {}

  // Called from inside ReadObject. The target may not be built yet, so the request is stored with
  // the object, scope and message prefix current at this moment.
  void RequestReference(const std::string& path, std::string what,
                        std::function<bool(SceneObject*)> bind) override {
    _refs.push_back(Pending{path, _curObj ? _curObj->Id() : ObjectId{}, _curObj, _curScope, std::move(what),
                            std::move(bind), _curWhere});
  }

  // Builds one node (and its subtree). `scope` lists the top-level objects for "/" paths.
  SceneObject* Build(const TemplateNode& n, const Template& file, Transform* parent, Scope* scope) {
    if (n.nested) return BuildNested(n, file, parent, scope);
    SceneObject* obj = _scene.CreateObject(n.name, parent);
    // Scene roots are listed, and so is the first node built into an empty scope even when it has
    // a parent. That second case lets "/Ball/Visual" work in a template placed under some other
    // object. Registering before the children are built keeps them from being taken for the top.
    if (!parent || scope->empty()) scope->emplace_back(n.name, obj);
    ApplyProps(n, obj);
    AddComponents(n, file, obj, scope);
    for (const TemplateNode& c : n.children) Build(c, file, &obj->GetTransform(), scope);
    return obj;
  }

  // A fault from a nested template was met earlier and wins over those found now. The remaining
  // references are still bound, with a null output so that they cannot replace the message.
  bool ResolveAll(std::string* out) {
    const bool late = ResolveFrom(0, _early.empty() ? out : nullptr);
    if (_early.empty()) return late;
    if (out) *out = _early;
    _early.clear();
    return false;
  }

  // Binds the references recorded since the first `first` and forgets them.
  bool ResolveFrom(std::size_t first, std::string* out) {
    bool resolved = true;
    // Goes on after a failure so the other references still get bound; just the first message is
    // kept.
    for (std::size_t i = first; i < _refs.size(); ++i) {
      Pending& p = _refs[i];
      // Tested by id before the raw pointer is touched, as the object may have been destroyed
      // since the request.
      if (!IsAlive(p.fromId)) continue;
      SceneObject* target = Find(p.from, *p.scope, p.path);
      if (!target || !p.bind(target)) {
        if (resolved && out)
          *out = p.where + ": reference \"" + p.path + "\" does not resolve" +
                 (target ? " (no " + p.what + " on that object)" : "");
        resolved = false;
      }
    }
    // Older entries stay for the enclosing file: with 3 waiting and 2 added by a nested template,
    // entries 3 and 4 go and the first 3 remain.
    _refs.erase(_refs.begin() + static_cast<std::ptrdiff_t>(first), _refs.end());
    return resolved;
  }

  bool ok = true;
  std::string firstError;

 private:
  // Holds a Scope by pointer, so that scope has to stay in place until the entry is resolved.
  struct Pending {
    std::string path;
    ObjectId fromId;
    SceneObject* from;
    Scope* scope;
    std::string what;
    std::function<bool(SceneObject*)> bind;
    std::string where;
  };

  // A leading "/" starts from the file's top-level objects, anything else from the referring
  // object. "/A/B/C" looks for a top-level "A", then for "B/C" below it. Top-level names may
  // repeat: if one "A" lacks that child, the next is tried.
  static SceneObject* Find(SceneObject* from, const Scope& scope, const std::string& path) {
    if (!path.empty() && path[0] == '/') {
      std::string rest = path.substr(1);
      std::size_t slash = rest.find('/');
      std::string first = rest.substr(0, slash);
      for (const auto& [topName, top] : scope) {
        if (topName != first) continue;
        if (slash == std::string::npos) return top;
        if (Transform* t = top->GetTransform().Find(rest.substr(slash + 1))) return t->GetObject();
      }
      return nullptr;
    }
    Transform* t = from->GetTransform().Find(path);
    return t ? t->GetObject() : nullptr;
  }

  void Error(const std::string& msg) {
    if (ok) firstError = msg;
    ok = false;
  }

  // Used on the instance root after the template has applied its own values, so flagged properties
  // replace them and the rest survive.
  void ApplyProps(const TemplateNode& n, SceneObject* obj) {
    if (n.hasName) obj->SetName(n.name);
    if (n.hasTag) obj->SetTag(n.tag);
    if (n.hasLayer) obj->SetLayer(n.layer);
    Transform& t = obj->GetTransform();
    if (n.hasPosition) t.SetLocalPosition(n.position);
    if (n.hasRotation) t.SetLocalRotation(n.rotation);
    if (n.hasScale) t.SetLocalScale(n.scale);
    if (n.hasActive) obj->SetActive(n.active);
  }

  // The caller must set _curScope first; the object and message prefix are set here, before
  // ReadObject can ask for a reference. The error text is cleared because one context serves many
  // components.
  void ReadFields(Component* c, const json& fields, const std::string& where) {
    _curObj = c->GetObject();
    _curWhere = where;
    error.clear();
    if (!c->Type().fields->ReadObject(c, fields, *this)) Error(where + "." + error);
  }

  void AddComponents(const TemplateNode& n, const Template& file, SceneObject* obj, Scope* scope) {
    for (const TemplateComponent& tc : n.components) {
      Component* c = obj->AddComponentOfType(*tc.type);
      if (!tc.enabled) c->SetEnabled(false);
      // Set again on every pass, as building a nested template leaves _curScope pointing at
      // another file's scope.
      _curScope = scope;
      ReadFields(c, tc.fields, file.File() + ": " + n.path + ": " + tc.type->name);
    }
  }

  // Builds the template's root as if from its own file, then changes it from the placing file. The
  // order decides who wins: template values, then the instance's own keys, then overrides, so an
  // override of "." beats a key on the instance. Added components and children come last, so
  // override paths and "Type#1" indexes refer to the template's content alone.
  SceneObject* BuildNested(const TemplateNode& n, const Template& file, Transform* parent, Scope* scope) {
    _scopes.emplace_back();
    Scope* inner = &_scopes.back();
    // Marks where the template's references begin, so binding them leaves alone those the
    // enclosing file has queued so far.
    const std::size_t first = _refs.size();
    // The fresh scope makes "/" paths inside the template start at its own root under its own
    // name, whatever the instance is called.
    SceneObject* obj = Build(n.nested->Roots()[0], *n.nested, parent, inner);
    // The nested template's own references are bound now, while the fields they point into are
    // the ones its objects were built with: an override may read a list field again, and the
    // list then moves in memory.
    std::string unresolved;
    if (!ResolveFrom(first, &unresolved) && _early.empty()) _early = unresolved;
    if (!parent || scope->empty()) scope->emplace_back(n.name, obj);
    ApplyProps(n, obj);
    if (!n.overrides.is_null()) ApplyOverrides(n, file, obj, scope);
    AddComponents(n, file, obj, scope);
    for (const TemplateNode& c : n.children) Build(c, file, &obj->GetTransform(), scope);
    return obj;
  }

  // Applies each entry to the object its path finds below the instance root. A fault is recorded
  // and the entry skipped, so the others still apply; Validate then turns the recorded fault into
  // a failed load.
  void ApplyOverrides(const TemplateNode& n, const Template& file, SceneObject* root, Scope* scope) {
    static const std::set<std::string> props = {"name",     "tag",      "layer", "active",
                                                "position", "rotation", "scale"};
    for (auto it = n.overrides.begin(); it != n.overrides.end(); ++it) {
      const std::string& path = it.key();
      if (IsComment(path)) continue;
      std::string where = file.File() + ": " + n.path + ": overrides \"" + path + "\"";
      Transform* t = root->GetTransform().Find(path);
      if (!t) {
        Error(where + ": no such object in the template");
        continue;
      }
      if (!it->is_object()) {
        Error(where + ": expected an object");
        continue;
      }
      SceneObject* target = t->GetObject();
      json propsJson = json::object();
      for (auto e = it->begin(); e != it->end(); ++e) {
        const std::string& key = e.key();
        if (IsComment(key)) continue;
        if (props.count(key)) {
          propsJson[key] = *e;
          continue;
        }
        std::string typeName = key;
        int index = 0;
        // "MeshRenderer#1" splits into the type name and index 1, the second of that type; without
        // "#" the index is 0. atoi also gives 0 when no digits follow.
        if (auto hash = key.find('#'); hash != std::string::npos) {
          typeName = key.substr(0, hash);
          index = std::atoi(key.c_str() + hash + 1);
        }
        Component* found = nullptr;
        int seen = 0;
        // The counter moves only on a matching name, so components of other types in between do
        // not shift the index.
        for (auto& c : target->Components())
          if (c->Type().name == typeName && seen++ == index) found = c.get();
        if (!found) {
          Error(where + ": no component " + key + " on that object");
          continue;
        }
        if (!e->is_object()) {
          Error(where + ": " + key + ": expected an object of fields");
          continue;
        }
        json fields = json::object();
        for (auto f = e->begin(); f != e->end(); ++f) {
          if (f.key() == "enabled") {
            if (f->is_boolean())
              found->SetEnabled(f->get<bool>());
            else
              Error(where + ": " + key + ".enabled: expected true or false");
          } else if (!IsComment(f.key())) {
            fields[f.key()] = *f;
          }
        }
        // This is the placing file's scope: a "/" path in an override names objects of that file,
        // while a relative path still starts at the overridden object. Being queued after the
        // template's own references were bound, it is resolved later and can replace what they
        // set.
        _curScope = scope;
        ReadFields(found, fields, where + ": " + typeName);
      }
      if (!propsJson.empty()) {
        try {
          // ReadNodeProps loads no templates, so an empty chain will do.
          std::vector<std::string> loading;
          Compiler comp(file.File(), loading);
          TemplateNode tmp;
          comp.ReadNodeProps(propsJson, tmp, n.path + "/" + path);
          ApplyProps(tmp, target);
        } catch (const LoadError& e) {
          Error(e.message);
        }
      }
    }
  }

  Scene& _scene;
  std::vector<Pending> _refs;
  // A deque because Pending and _curScope keep pointers to its elements, which emplace_back leaves
  // in place; a growing vector would move them.
  std::deque<Scope> _scopes;
  SceneObject* _curObj = nullptr;
  Scope* _curScope = nullptr;
  std::string _curWhere;
  std::string _early;  // the first reference of a nested template that did not resolve
};

// Owns the templates that Load returns and that nested nodes point to. Entries are unique_ptrs, so
// adding more does not move a Template.
std::map<std::string, std::unique_ptr<Template>>& Cache() {
  static std::map<std::string, std::unique_ptr<Template>> cache;
  return cache;
}

// "Balls/Small.json" and "Balls/Small" become one cache key. A bare ".json" is left as it is,
// since cutting it would leave an empty path.
std::string NormalisePath(std::string p) {
  if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.resize(p.size() - 5);
  return p;
}

}  // namespace

// Declared outside the unnamed namespace because Template's friend declaration names
// cf::TemplateAccess; a struct of that name inside it would be a different type without access.
struct TemplateAccess {
  static void Fill(Template& t, std::string path, std::string file, bool scene,
                   std::vector<TemplateNode> roots) {
    t._path = std::move(path);
    t._file = std::move(file);
    t._isScene = scene;
    t._roots = std::move(roots);
  }
};

namespace {

// Gives back null and a message on a LoadError, and returns the loading chain to its former length
// either way, so a caller further up the recursion finds it as it was.
std::unique_ptr<Template> Compile(const std::string& path, const std::string& text,
                                  std::vector<std::string>& loading, std::string* error) {
  std::string file = Resources::FilePath(path, ".json");
  // The file name is for messages only; text without a file behind it goes by its resource path.
  if (file.empty()) file = path;
  std::size_t depth = loading.size();
  try {
    json j;
    try {
      j = json::parse(text);
    } catch (const json::exception& e) {
      // Syntax, and numbers too large for a double (an out_of_range error, not a parse error).
      throw LoadError{file + ": malformed JSON: " + e.what()};
    }
    loading.push_back(path);
    Compiler comp(file, loading);
    std::vector<TemplateNode> roots;
    // An "objects" key alone makes the file a scene. Anything else, a non-object included, goes to
    // CompileNode as a single root, which reports the wrong type itself.
    bool scene = j.is_object() && j.contains("objects");
    if (scene) {
      const json& objs = j["objects"];
      if (!objs.is_array()) throw LoadError{file + ": objects: expected an array"};
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && !IsComment(it.key()))
          throw LoadError{file + ": unknown key \"" + it.key() + "\""};
      long long objects = 0;
      for (std::size_t i = 0; i < objs.size(); ++i) {
        roots.push_back(comp.CompileNode(objs[i], "", i));
        // Count bounds each root separately, so the sum needs its own test: roots of 6000 and 5000
        // objects each pass, but together they are refused.
        objects += roots.back().objects;
        if (objects > Template::kMaxObjects)
          throw LoadError{file + ": expands to more than " + std::to_string(Template::kMaxObjects) +
                          " objects once its templates are placed"};
      }
    } else {
      roots.push_back(comp.CompileNode(j, "", 0));
    }
    loading.resize(depth);
    auto t = std::make_unique<Template>();
    TemplateAccess::Fill(*t, path, file, scene, std::move(roots));
    return t;
  } catch (const LoadError& e) {
    loading.resize(depth);
    if (error) *error = e.message;
    return nullptr;
  }
}

// Instantiates into an inert scratch scene: value types and references are checked without
// running any component code.
bool Validate(const Template& t, std::string* error) {
  Scene scratch("validation");
  scratch.SetInert(true);
  Builder b(scratch);
  scratch.BeginBatch();
  Scope scope;
  for (const TemplateNode& n : t.Roots()) b.Build(n, t, nullptr, &scope);
  std::string refError;
  bool refsOk = b.ResolveAll(&refError);
  scratch.EndBatch();
  // Field and override faults are reported ahead of references that fail. LoadSceneObjects ranks
  // them the other way round.
  if (!b.ok) {
    if (error) *error = b.firstError;
    return false;
  }
  if (!refsOk) {
    if (error) *error = refError;
    return false;
  }
  return true;
}

// Throws instead of returning null, so an enclosing CompileNode can add its context. Compiling
// recurses back here for placed templates, which means they are validated and cached before the
// file that places them.
const Template* LoadInternal(const std::string& rawPath, std::vector<std::string>& loading) {
  std::string path = NormalisePath(rawPath);
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  std::string text, err;
  if (!Resources::ReadText(path, ".json", text, err)) throw LoadError{err};
  std::unique_ptr<Template> t = Compile(path, text, loading, &err);
  if (!t) throw LoadError{err};
  if (!Validate(*t, &err)) throw LoadError{err};
  const Template* raw = t.get();
  // Reached only after validation, so a failed file leaves no entry and is read afresh on the next
  // request.
  cache[path] = std::move(t);
  return raw;
}

}  // namespace

// Starts with an empty chain, and is where LoadError becomes a null result for callers outside.
const Template* TemplateLibrary::Load(const std::string& path, std::string* error) {
  std::vector<std::string> loading;
  try {
    return LoadInternal(path, loading);
  } catch (const LoadError& e) {
    if (error) *error = e.message;
    return nullptr;
  }
}

namespace {
// Compiles and checks text that stands for the file at `path`; null with `error` on any fault.
std::unique_ptr<Template> CompileAndValidate(const std::string& path, const std::string& text,
                                             std::string* error) {
  std::vector<std::string> loading;
  std::unique_ptr<Template> t;
  try {
    t = Compile(path, text, loading, error);
  } catch (const LoadError& e) {
    if (error) *error = e.message;
    return nullptr;
  }
  if (!t || !Validate(*t, error)) return nullptr;
  return t;
}
}  // namespace

// With caching on, the new template replaces an entry already at that path and destroys it, so
// pointers to the old one must no longer be in use. Without caching, the pointer stays valid until
// the program ends.
const Template* TemplateLibrary::LoadFromText(const std::string& rawPath, const std::string& text,
                                              std::string* error, bool cache) {
  const std::string path = NormalisePath(rawPath);
  std::unique_ptr<Template> t = CompileAndValidate(path, text, error);
  if (!t) return nullptr;
  if (!cache) {
    // Kept alive (tests hold the pointer), but never under a path where it could shadow a file.
    static std::vector<std::unique_ptr<Template>> uncached;
    uncached.push_back(std::move(t));
    return uncached.back().get();
  }
  const Template* raw = t.get();
  Cache()[path] = std::move(t);
  return raw;
}

// Destroys the templates, so pointers from Load, those kept in a TemplateRef and nested pointers
// in uncached templates must not be used afterwards.
void TemplateLibrary::ClearCache() {
  Cache().clear();
}

// Reads the file even if its path is cached, so the result reflects its present content. Templates
// it places still come through the cache.
bool TemplateLibrary::Check(const std::string& rawPath, std::string* error) {
  const std::string path = NormalisePath(rawPath);
  std::string text, err;
  if (!Resources::ReadText(path, ".json", text, err)) {
    if (error) *error = err;
    return false;
  }
  return CheckText(path, text, error);
}

bool TemplateLibrary::CheckText(const std::string& rawPath, const std::string& text, std::string* error) {
  const std::string path = NormalisePath(rawPath);
  std::unique_ptr<Template> t = CompileAndValidate(path, text, error);
  if (!t) return false;
  // The field tables give the clearer messages, so they speak first; the schema then catches
  // whatever structure they let through.
  std::string schemaError;
  // Parsing a second time cannot fail on syntax, as Compile has accepted the same text.
  if (!CheckAgainstSchema(json::parse(text), "Schemas/Template.schema", schemaError)) {
    if (error) *error = t->File() + ": schema: " + schemaError;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- instantiate

namespace {
// Position and rotation are given together or both null; only the position is tested. Null is
// returned for a scene file alone: reference and field faults are logged and the object is still
// handed back.
SceneObject* InstantiateAt(Scene& scene, const Template& t, Transform* parent, const Vec3* position,
                           const Quat* rotation) {
  if (t.IsScene() || t.Roots().size() != 1) {
    Log::Error(t.File() + ": a scene file cannot be instantiated as a template");
    return nullptr;
  }
  Builder b(scene);
  scene.BeginBatch();
  Scope scope;
  SceneObject* root = b.Build(t.Roots()[0], t, parent, &scope);
  // Comes after Build, so it replaces the pose stored in the template and works with the parent
  // already attached.
  if (position) root->GetTransform().SetPositionAndRotation(*position, *rotation);
  std::string err;
  if (!b.ResolveAll(&err)) Log::Error(err);
  if (!b.ok) Log::Error(b.firstError);
  scene.EndBatch();
  return root;
}
}  // namespace

SceneObject* Instantiate(Scene& scene, const Template& t, Transform* parent) {
  return InstantiateAt(scene, t, parent, nullptr, nullptr);
}

SceneObject* Instantiate(Scene& scene, const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
  return InstantiateAt(scene, t, parent, &position, &rotation);
}

// On failure the objects created so far stay in the scene; the caller has to decide what becomes
// of them. If references and fields both fail, the reference message is the one reported.
bool LoadSceneObjects(Scene& scene, const Template& t, std::string* error) {
  Builder b(scene);
  scene.BeginBatch();
  Scope scope;
  for (const TemplateNode& n : t.Roots()) b.Build(n, t, nullptr, &scope);
  std::string err;
  bool ok = b.ResolveAll(&err);
  if (!ok && error) *error = err;
  if (!b.ok) {
    if (error && ok) *error = b.firstError;
    ok = false;
  }
  scene.EndBatch();
  return ok;
}

// Success is remembered; a failure is not, so each later call tries again and logs again. An unset
// reference gives null without a log entry.
const Template* TemplateRef::Get() const {
  if (_cached || _path.empty()) return _cached;
  std::string err;
  _cached = TemplateLibrary::Load(_path, &err);
  if (!_cached) Log::Error(err);
  return _cached;
}

// Looks at the node's own list only: for an instance that means the added components, not those
// inside its nested template. Types are compared by address.
const TemplateComponent* FindComponent(const TemplateNode& node, const ComponentType& type) {
  for (const TemplateComponent& c : node.components)
    if (c.type == &type) return &c;
  return nullptr;
}

// The enabled flag is not applied to the output, as it is kept apart from the fields.
bool ReadComponentFields(const TemplateComponent& c, const ComponentType& type, Component& out,
                         std::string* error) {
  // References have no instance to point into: they are read (so that a list of them keeps its
  // length) and left unset.
  struct Unbound final : FieldContext {
    void RequestReference(const std::string&, std::string, std::function<bool(SceneObject*)>) override {}
  } ctx;
  // ReadObject writes into the output through this type's field table, so a component of another
  // type is turned away before anything is written.
  if (c.type != &type) {
    if (error) *error = "the template's component is a " + c.type->name + ", not a " + type.name;
    return false;
  }
  if (type.fields->ReadObject(&out, c.fields, ctx)) return true;
  if (error) *error = c.type->name + "." + ctx.error;
  return false;
}

// Checks that the file exists but does not load it, so two templates may name each other in their
// fields without the load recursing. Null clears the reference, and the path is stored without
// ".json".
bool FieldCodec<TemplateRef>::Read(const json& j, TemplateRef& o, FieldContext& c) {
  if (j.is_null()) {
    o = TemplateRef();
    return true;
  }
  std::string path;
  if (!codec::ReadString(j, path, c)) return false;
  if (!Resources::Exists(NormalisePath(path), ".json")) {
    c.Fail("template \"" + path + "\" not found");
    return false;
  }
  o = TemplateRef(NormalisePath(path));
  return true;
}

}  // namespace cf
