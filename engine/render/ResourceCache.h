#pragma once
// What the render resource libraries (textures, materials, meshes, fonts) have in common: one
// shared object per resource path, and template fields that name a resource by its path.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/templates/Fields.h"

namespace cf {

// Shared objects of one resource kind, keyed by the resource path without the kind's file
// extension, so "Textures/Dots" and "Textures/Dots.png" are one texture.
template <class T>
class ResourceCache {
 public:
  using Ptr = std::shared_ptr<T>;
  // Makes the object for a key (the path without extension); null with `error` set on failure.
  using LoadFn = Ptr (*)(const std::string& key, std::string* error);

  explicit ResourceCache(std::string_view extension) : _extension(extension) {}

  // The cached object for `path`, or what `load` makes of it. A failure is not remembered, so a
  // file that is fixed loads on the next call.
  Ptr Get(const std::string& path, std::string* error, LoadFn load) {
    std::string key = path;
    if (key.size() > _extension.size() &&
        key.compare(key.size() - _extension.size(), _extension.size(), _extension) == 0)
      key.resize(key.size() - _extension.size());
    if (auto it = _items.find(key); it != _items.end()) return it->second;
    Ptr made = load(key, error);
    if (made) _items[key] = made;
    return made;
  }
  void Put(const std::string& key, Ptr object) { _items[key] = std::move(object); }
  void Clear() { _items.clear(); }

 private:
  std::string_view _extension;
  std::unordered_map<std::string, Ptr> _items;
};

// Reads a template field naming a resource by path through its library's `load`: null clears the
// field; a resource that does not load fails the field with the library's error, which is
// prefixed with `kind` and the path where the library's own message does not name them.
template <class T>
bool ReadResourceField(const nlohmann::json& j, std::shared_ptr<T>& out, FieldContext& ctx,
                       std::shared_ptr<T> (*load)(const std::string& path, std::string* error),
                       const char* kind = nullptr) {
  std::string path;
  bool isNull = false;
  if (!codec::ReadPath(j, path, isNull, ctx)) return false;
  if (isNull) {
    out.reset();
    return true;
  }
  std::string err;
  std::shared_ptr<T> loaded = load(path, &err);
  if (!loaded) {
    ctx.Fail(kind ? std::string(kind) + " \"" + path + "\": " + err : err);
    return false;
  }
  out = std::move(loaded);
  return true;
}

}  // namespace cf
