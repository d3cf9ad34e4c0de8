#pragma once
// Field tables: every component type (and every plain data struct used inside components)
// registers its designer-set fields once, by name. The table drives template loading, defaults for
// missing keys (the constructor's values stay), and the errors for unknown keys and wrong types.
//
//   static void Describe(Fields<SmallBall>& f) {
//     f.Field("speed", &SmallBall::speed).Field("target", &SmallBall::target);
//   }
//
// Field types are read by FieldCodec<T>; specialise it for a new value type next to that type.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"

namespace cf {

class SceneObject;
class Component;

// What a field reader needs besides the value: where references are resolved, and where errors go.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // Records a reference by path, relative to the object that holds the field; `bind` is called
  // with the target object once every object of the template exists. `bind` returns false
  // when the target does not fit (then the reference is reported as unresolved, naming `what`).
  virtual void RequestReference(const std::string& path, std::string what,
                                std::function<bool(SceneObject*)> bind) = 0;
  // Fails the current field with a message (the caller adds file, object and field names).
  void Fail(std::string message) {
    if (error.empty()) error = std::move(message);
  }
  std::string error;
};

// Type-erased entry of a field table.
struct FieldEntry {
  std::string name;
  std::function<bool(void* instance, const nlohmann::json& value, FieldContext& ctx)> read;
};

class FieldTable {
 public:
  const FieldEntry* Find(const std::string& name) const {
    for (const FieldEntry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  // Reads every key of `object` into `instance`; fails on the first unknown key or bad value.
  // On failure ctx.error holds "<field>: <message>".
  bool ReadObject(void* instance, const nlohmann::json& object, FieldContext& ctx,
                  const char* const* skipKeys = nullptr) const;
  std::vector<FieldEntry> entries;
};

template <class T>
struct FieldCodec;  // bool Read(const nlohmann::json&, T& out, FieldContext&)

// Builder used by Describe.
template <class T>
class Fields {
 public:
  explicit Fields(FieldTable& table) : _table(table) {}

  template <class M, class C>
  Fields& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the described type or a base");
    _table.entries.push_back(
        FieldEntry{name, [member](void* inst, const nlohmann::json& j, FieldContext& ctx) {
                     T& obj = *static_cast<T*>(inst);
                     return FieldCodec<M>::Read(j, obj.*member, ctx);
                   }});
    return *this;
  }
  // A field read by custom code (for values with their own format).
  Fields& Custom(const char* name, std::function<bool(T&, const nlohmann::json&, FieldContext&)> read) {
    _table.entries.push_back(FieldEntry{name, [read](void* inst, const nlohmann::json& j, FieldContext& ctx) {
                                          return read(*static_cast<T*>(inst), j, ctx);
                                        }});
    return *this;
  }
  // Copies the fields of a described base class.
  template <class B>
  Fields& Inherit() {
    static_assert(std::is_base_of_v<B, T>);
    FieldTable base;
    Fields<B> fb(base);
    B::Describe(fb);
    for (FieldEntry& e : base.entries) {
      auto read = e.read;
      _table.entries.push_back(
          FieldEntry{e.name, [read](void* inst, const nlohmann::json& j, FieldContext& ctx) {
                       return read(static_cast<B*>(static_cast<T*>(inst)), j, ctx);
                     }});
    }
    return *this;
  }

 private:
  FieldTable& _table;
};

// ---- codecs of the basic value types (defined in Fields.cpp) ----
namespace codec {
bool ReadBool(const nlohmann::json& j, bool& out, FieldContext& ctx);
bool ReadInt(const nlohmann::json& j, int& out, FieldContext& ctx);
bool ReadInt64(const nlohmann::json& j, long long& out, FieldContext& ctx);
bool ReadFloat(const nlohmann::json& j, float& out, FieldContext& ctx);
bool ReadDouble(const nlohmann::json& j, double& out, FieldContext& ctx);
bool ReadString(const nlohmann::json& j, std::string& out, FieldContext& ctx);
bool ReadVec2(const nlohmann::json& j, Vec2& out, FieldContext& ctx);
bool ReadVec3(const nlohmann::json& j, Vec3& out, FieldContext& ctx);
bool ReadVec4(const nlohmann::json& j, Vec4& out, FieldContext& ctx);
bool ReadColor(const nlohmann::json& j, Color& out, FieldContext& ctx);
bool ReadRotation(const nlohmann::json& j, Quat& out, FieldContext& ctx);  // Euler degrees or z angle
bool ReadEnum(const nlohmann::json& j, int& out, const std::vector<std::pair<std::string, int>>& names,
              FieldContext& ctx);
// Calls each(i, element) for an array; fails when j is not an array.
bool ReadArray(const nlohmann::json& j, std::size_t& size, FieldContext& ctx);
const nlohmann::json& At(const nlohmann::json& j, std::size_t i);
// Puts the index of the array element that failed in front of its error.
void PrefixElement(std::size_t i, FieldContext& ctx);
bool ReadStruct(const FieldTable& table, void* instance, const nlohmann::json& j, FieldContext& ctx);
std::string Describe(const nlohmann::json& j);  // short text of a value for messages
// A reference path; `isNull` is set for a JSON null (no reference).
bool ReadPath(const nlohmann::json& j, std::string& path, bool& isNull, FieldContext& ctx);
}  // namespace codec

template <>
struct FieldCodec<bool> {
  static bool Read(const nlohmann::json& j, bool& o, FieldContext& c) { return codec::ReadBool(j, o, c); }
};
template <>
struct FieldCodec<int> {
  static bool Read(const nlohmann::json& j, int& o, FieldContext& c) { return codec::ReadInt(j, o, c); }
};
template <>
struct FieldCodec<long long> {
  static bool Read(const nlohmann::json& j, long long& o, FieldContext& c) {
    return codec::ReadInt64(j, o, c);
  }
};
template <>
struct FieldCodec<float> {
  static bool Read(const nlohmann::json& j, float& o, FieldContext& c) { return codec::ReadFloat(j, o, c); }
};
template <>
struct FieldCodec<double> {
  static bool Read(const nlohmann::json& j, double& o, FieldContext& c) { return codec::ReadDouble(j, o, c); }
};
template <>
struct FieldCodec<std::string> {
  static bool Read(const nlohmann::json& j, std::string& o, FieldContext& c) {
    return codec::ReadString(j, o, c);
  }
};
template <>
struct FieldCodec<Vec2> {
  static bool Read(const nlohmann::json& j, Vec2& o, FieldContext& c) { return codec::ReadVec2(j, o, c); }
};
template <>
struct FieldCodec<Vec3> {
  static bool Read(const nlohmann::json& j, Vec3& o, FieldContext& c) { return codec::ReadVec3(j, o, c); }
};
template <>
struct FieldCodec<Vec4> {
  static bool Read(const nlohmann::json& j, Vec4& o, FieldContext& c) { return codec::ReadVec4(j, o, c); }
};
template <>
struct FieldCodec<Color> {
  static bool Read(const nlohmann::json& j, Color& o, FieldContext& c) { return codec::ReadColor(j, o, c); }
};
template <>
struct FieldCodec<Quat> {
  static bool Read(const nlohmann::json& j, Quat& o, FieldContext& c) { return codec::ReadRotation(j, o, c); }
};

// Enumerations: an integer, or a name when EnumNames<E> lists the names.
template <class E>
struct EnumNames {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> none;
    return none;
  }
};
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static bool Read(const nlohmann::json& j, E& o, FieldContext& c) {
    int v = 0;
    if (!codec::ReadEnum(j, v, EnumNames<E>::List(), c)) return false;
    o = static_cast<E>(v);
    return true;
  }
};

// Arrays of any readable type.
template <class X>
struct FieldCodec<std::vector<X>> {
  static bool Read(const nlohmann::json& j, std::vector<X>& o, FieldContext& c) {
    std::size_t n = 0;
    if (!codec::ReadArray(j, n, c)) return false;
    o.clear();
    o.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      if (!FieldCodec<X>::Read(codec::At(j, i), o[i], c)) {
        codec::PrefixElement(i, c);
        return false;
      }
    return true;
  }
};

// Plain data structs with their own `static void Describe(Fields<S>&)`.
template <class S>
requires requires(Fields<S>& f) {
  S::Describe(f);
} &&(!std::is_base_of_v<Component, S>)struct FieldCodec<S> {
  static const FieldTable& Table() {
    static const FieldTable table = [] {
      FieldTable t;
      Fields<S> f(t);
      S::Describe(f);
      return t;
    }();
    return table;
  }
  static bool Read(const nlohmann::json& j, S& o, FieldContext& c) {
    return codec::ReadStruct(Table(), &o, j, c);
  }
};

// References to objects and components, by path relative to the object holding the field:
// "" or "." is that object, ".." its parent, "A/B" a descendant, "/Root/A" starts at the top of
// the file (the root objects of a scene, or the root object of a template).
// A reference to a component type binds the first component of that type on the target object.
template <class U>
struct FieldCodec<Ref<U>> {
  static bool Read(const nlohmann::json& j, Ref<U>& o, FieldContext& c) {
    std::string path;
    bool isNull = false;
    if (!codec::ReadPath(j, path, isNull, c)) return false;
    o.Reset();
    if (isNull) return true;
    Ref<U>* slot = &o;
    if constexpr (std::is_same_v<U, SceneObject>) {
      c.RequestReference(path, "object", [slot](SceneObject* target) {
        *slot = Ref<SceneObject>(target);
        return true;
      });
    } else {
      c.RequestReference(path, TypeOf<U>().name, [slot](SceneObject* target) {
        U* comp = target->GetComponent<U>();
        if (!comp) return false;
        *slot = Ref<U>(comp);
        return true;
      });
    }
    return true;
  }
};

}  // namespace cf
