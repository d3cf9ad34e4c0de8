#pragma once
// Field tables: every component type, every plain data struct used inside components and every
// data file registers its fields once, by name. The table drives template and data-file loading,
// defaults for missing keys (the constructor's values stay), the errors for unknown keys, wrong
// types, missing required keys and values out of range, and the generated field reference
// (docs/components.md).
//
//   static void Describe(Fields<SmallBall>& f) {
//     f.Field("speed", &SmallBall::speed).AtLeast(0.0f).Field("target", &SmallBall::target);
//   }
//
// Field types are read by FieldCodec<T>; specialise it for a new value type next to that type. A
// codec may also offer `static void Write(const T&, nlohmann::json&)` (the default shown in the
// docs) and `static std::string Type()` (the value's kind in words, for the docs).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"

namespace cf {

class SceneObject;
class Component;

// How lenient a read is. Templates use the strict defaults; data files from outside choose.
struct ReadOptions {
  bool allowComments = false;  // keys that begin with "//" are skipped
  bool ignoreUnknown = false;  // unknown keys are skipped (settings written for a newer game)
  bool nullIsDefault = false;  // a null value (key or list element) leaves the default in place
  // Set: a field that fails is reported here ("<place>: <message>") and keeps its value, and the
  // other fields are still read. Unset: the first failure ends the read.
  std::function<void(const std::string& error)> report;
};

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
  const ReadOptions* options = nullptr;  // null: strict
  int depth = 0;                         // objects being read, outermost first
};

// A context for reading plain data (no references to resolve: a reference field fails).
class DataFieldContext : public FieldContext {
 public:
  void RequestReference(const std::string& path, std::string what,
                        std::function<bool(SceneObject*)> bind) override;
};

// Type-erased entry of a field table.
struct FieldEntry {
  std::string name;
  std::function<bool(void* instance, const nlohmann::json& value, FieldContext& ctx)> read;
  // For the docs: the value's kind in words, and the field's value in `instance` as JSON.
  std::string (*type)() = nullptr;
  std::function<void(const void* instance, nlohmann::json& out)> write;
  std::string limits;  // "1 to 100", "at least 0", "not empty"; empty when any value goes
  bool required = false;
};

class FieldTable {
 public:
  const FieldEntry* Find(const std::string& name) const {
    for (const FieldEntry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  // Reads every key of `object` into `instance`; fails on the first unknown key, bad value or
  // missing required key (see ReadOptions for the lenient forms). On failure ctx.error holds
  // "<field>: <message>", the field being a path such as "states[0].clip.length".
  bool ReadObject(void* instance, const nlohmann::json& object, FieldContext& ctx,
                  const char* const* skipKeys = nullptr) const;
  // The fields of `instance` as a JSON object (fields whose codec cannot write are left out).
  void WriteObject(const void* instance, nlohmann::json& out) const;
  std::vector<FieldEntry> entries;
};

template <class T>
struct FieldCodec;  // bool Read(const nlohmann::json&, T& out, FieldContext&)

namespace codec {
std::string Shortest(double v);  // "0.4" rather than 0.4000000059604645
}

// Builder used by Describe. The modifiers (Required, Range, AtLeast, NotEmpty, Check) apply to the
// field added last.
template <class T>
class Fields {
 public:
  explicit Fields(FieldTable& table) : _table(table) {}

  template <class M, class C>
  Fields& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the described type or a base");
    FieldEntry e{name, [member](void* inst, const nlohmann::json& j, FieldContext& ctx) {
                   T& obj = *static_cast<T*>(inst);
                   // A lenient read keeps a failed field as it was, even when its codec had
                   // already begun to fill it (a list).
                   if constexpr (std::is_copy_assignable_v<M>)
                     if (ctx.options && ctx.options->report) {
                       M before = obj.*member;
                       if (FieldCodec<M>::Read(j, obj.*member, ctx)) return true;
                       obj.*member = std::move(before);
                       return false;
                     }
                   return FieldCodec<M>::Read(j, obj.*member, ctx);
                 }};
    if constexpr (requires { FieldCodec<M>::Type(); }) e.type = &FieldCodec<M>::Type;
    if constexpr (requires(const M& v, nlohmann::json& j) { FieldCodec<M>::Write(v, j); })
      e.write = [member](const void* inst, nlohmann::json& out) {
        FieldCodec<M>::Write(static_cast<const T*>(inst)->*member, out);
      };
    _table.entries.push_back(std::move(e));
    _check = [member](const void* inst) -> const void* { return &(static_cast<const T*>(inst)->*member); };
    _lastType = &typeid(M);
    return *this;
  }
  // A field read by custom code (for values with their own format).
  Fields& Custom(const char* name, std::function<bool(T&, const nlohmann::json&, FieldContext&)> read,
                 std::string (*type)() = nullptr) {
    FieldEntry e{name, [read](void* inst, const nlohmann::json& j, FieldContext& ctx) {
                   return read(*static_cast<T*>(inst), j, ctx);
                 }};
    e.type = type;
    _table.entries.push_back(std::move(e));
    _check = nullptr;
    _lastType = nullptr;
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
      auto write = e.write;
      FieldEntry copy = e;
      copy.read = [read](void* inst, const nlohmann::json& j, FieldContext& ctx) {
        return read(static_cast<B*>(static_cast<T*>(inst)), j, ctx);
      };
      if (write)
        copy.write = [write](const void* inst, nlohmann::json& out) {
          write(static_cast<const B*>(static_cast<const T*>(inst)), out);
        };
      _table.entries.push_back(std::move(copy));
    }
    _check = nullptr;
    _lastType = nullptr;
    return *this;
  }

  // The key must be present.
  Fields& Required() {
    _table.entries.back().required = true;
    return *this;
  }
  // Numbers from `lo` to `hi`, both included.
  template <class V>
  Fields& Range(V lo, V hi) {
    const std::string span =
        codec::Shortest(static_cast<double>(lo)) + " to " + codec::Shortest(static_cast<double>(hi));
    return Check<V>(
        [lo, hi, span](const V& v) {
          return v >= lo && v <= hi
                     ? std::string()
                     : "expected a value from " + span + ", got " + codec::Shortest(static_cast<double>(v));
        },
        span);
  }
  template <class V>
  Fields& AtLeast(V lo) {
    const std::string least = "at least " + codec::Shortest(static_cast<double>(lo));
    return Check<V>(
        [lo, least](const V& v) {
          return v >= lo
                     ? std::string()
                     : "expected a value of " + least + ", got " + codec::Shortest(static_cast<double>(v));
        },
        least);
  }
  // Texts and lists that must hold something.
  template <class V>
  Fields& NotEmpty() {
    return Check<V>([](const V& v) { return v.empty() ? std::string("must not be empty") : std::string(); },
                    "not empty");
  }
  // Any other rule: `check` returns the message for a bad value ("" when it is fine). V is the
  // member's type.
  template <class V>
  Fields& Check(std::function<std::string(const V&)> check, std::string limits = {}) {
    if (!_check || _lastType != &typeid(V))
      throw std::logic_error("Fields::Check: \"" + _table.entries.back().name +
                             "\" is not a plain field of that type");
    FieldEntry& e = _table.entries.back();
    auto read = e.read;
    auto at = _check;
    e.read = [read, at, check](void* inst, const nlohmann::json& j, FieldContext& ctx) {
      V& slot = *const_cast<V*>(static_cast<const V*>(at(inst)));
      V before = slot;
      if (!read(inst, j, ctx)) return false;
      std::string message = check(slot);
      if (message.empty()) return true;
      slot = std::move(before);  // a refused value is not taken
      ctx.Fail(std::move(message));
      return false;
    };
    if (!limits.empty()) e.limits = e.limits.empty() ? std::move(limits) : e.limits + ", " + limits;
    return *this;
  }

 private:
  FieldTable& _table;
  // Where the member of the field added last lives in an instance, and its type (null after
  // Custom and Inherit).
  std::function<const void*(const void*)> _check;
  const std::type_info* _lastType = nullptr;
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
// Fails when j is not an array of `exactly` elements (any number when 0).
bool ReadArray(const nlohmann::json& j, std::size_t& size, FieldContext& ctx, std::size_t exactly = 0);
const nlohmann::json& At(const nlohmann::json& j, std::size_t i);
// A null that the read options let stand for the default.
bool IsDefaultNull(const nlohmann::json& j, const FieldContext& ctx);
// Puts the index of the array element that failed in front of its error.
void PrefixElement(std::size_t i, FieldContext& ctx);
bool ReadStruct(const FieldTable& table, void* instance, const nlohmann::json& j, FieldContext& ctx);
// Objects of named values: calls read(name, value) for each key in key order; a failure puts the
// name in front of the error.
bool ReadNamed(const nlohmann::json& j, FieldContext& ctx,
               const std::function<bool(const std::string& name, const nlohmann::json& value)>& read);
std::string Describe(const nlohmann::json& j);  // short text of a value for messages
// A reference path; `isNull` is set for a JSON null (no reference).
bool ReadPath(const nlohmann::json& j, std::string& path, bool& isNull, FieldContext& ctx);

void Write(bool v, nlohmann::json& out);
void Write(int v, nlohmann::json& out);
void Write(long long v, nlohmann::json& out);
void Write(float v, nlohmann::json& out);
void Write(double v, nlohmann::json& out);
void Write(const std::string& v, nlohmann::json& out);
void Write(const Vec2& v, nlohmann::json& out);
void Write(const Vec3& v, nlohmann::json& out);
void Write(const Vec4& v, nlohmann::json& out);
void Write(const Color& v, nlohmann::json& out);
void Write(const Quat& v, nlohmann::json& out);  // Euler degrees [x, y, z]
void WriteEnum(int v, const std::vector<std::pair<std::string, int>>& names, nlohmann::json& out);
void WriteNull(nlohmann::json& out);
// Makes `out` an array of `n` nulls / an empty object, and hands out its parts to fill.
void WriteArray(std::size_t n, nlohmann::json& out);
nlohmann::json& Element(nlohmann::json& array, std::size_t i);
void WriteObject(nlohmann::json& out);
nlohmann::json& Member(nlohmann::json& object, const std::string& name);
std::string EnumType(const std::vector<std::pair<std::string, int>>& names);
}  // namespace codec

#define CF_PLAIN_CODEC(T, ReadFn, TypeText)                                                      \
  template <>                                                                                    \
  struct FieldCodec<T> {                                                                         \
    static bool Read(const nlohmann::json& j, T& o, FieldContext& c) { return ReadFn(j, o, c); } \
    static void Write(const T& v, nlohmann::json& j) { codec::Write(v, j); }                     \
    static std::string Type() { return TypeText; }                                               \
  };
CF_PLAIN_CODEC(bool, codec::ReadBool, "true or false")
CF_PLAIN_CODEC(int, codec::ReadInt, "integer")
CF_PLAIN_CODEC(long long, codec::ReadInt64, "integer")
CF_PLAIN_CODEC(float, codec::ReadFloat, "number")
CF_PLAIN_CODEC(double, codec::ReadDouble, "number")
CF_PLAIN_CODEC(std::string, codec::ReadString, "string")
CF_PLAIN_CODEC(Vec2, codec::ReadVec2, "[x, y]")
CF_PLAIN_CODEC(Vec3, codec::ReadVec3, "[x, y] or [x, y, z]")
CF_PLAIN_CODEC(Vec4, codec::ReadVec4, "[x, y, z, w]")
CF_PLAIN_CODEC(Color, codec::ReadColor, "colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]")
CF_PLAIN_CODEC(Quat, codec::ReadRotation, "rotation: z degrees or [x, y, z] Euler degrees")
#undef CF_PLAIN_CODEC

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
  static void Write(const E& v, nlohmann::json& j) {
    codec::WriteEnum(static_cast<int>(v), EnumNames<E>::List(), j);
  }
  static std::string Type() { return codec::EnumType(EnumNames<E>::List()); }
};

template <class X>
std::string TypeOfField() {
  if constexpr (requires { FieldCodec<X>::Type(); })
    return FieldCodec<X>::Type();
  else
    return "value";
}

// Arrays of any readable type.
template <class X>
struct FieldCodec<std::vector<X>> {
  static bool Read(const nlohmann::json& j, std::vector<X>& o, FieldContext& c) {
    std::size_t n = 0;
    if (!codec::ReadArray(j, n, c)) return false;
    o.clear();
    o.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const nlohmann::json& e = codec::At(j, i);
      if (codec::IsDefaultNull(e, c)) continue;
      if (!FieldCodec<X>::Read(e, o[i], c)) {
        codec::PrefixElement(i, c);
        return false;
      }
    }
    return true;
  }
  static void Write(const std::vector<X>& v, nlohmann::json& j) requires
      requires(const X& x, nlohmann::json& out) {
    FieldCodec<X>::Write(x, out);
  }
  {
    codec::WriteArray(v.size(), j);
    for (std::size_t i = 0; i < v.size(); ++i) FieldCodec<X>::Write(v[i], codec::Element(j, i));
  }
  static std::string Type() { return "list of " + TypeOfField<X>(); }
};

// Exactly N values.
template <class X, std::size_t N>
struct FieldCodec<std::array<X, N>> {
  static bool Read(const nlohmann::json& j, std::array<X, N>& o, FieldContext& c) {
    std::size_t n = 0;
    if (!codec::ReadArray(j, n, c, N)) return false;
    for (std::size_t i = 0; i < N; ++i)
      if (!FieldCodec<X>::Read(codec::At(j, i), o[i], c)) {
        codec::PrefixElement(i, c);
        return false;
      }
    return true;
  }
  static void Write(const std::array<X, N>& v, nlohmann::json& j) requires
      requires(const X& x, nlohmann::json& out) {
    FieldCodec<X>::Write(x, out);
  }
  {
    codec::WriteArray(N, j);
    for (std::size_t i = 0; i < N; ++i) FieldCodec<X>::Write(v[i], codec::Element(j, i));
  }
  static std::string Type() { return "list of " + std::to_string(N) + " " + TypeOfField<X>(); }
};

// An object of named values, in key order.
template <class X>
struct FieldCodec<std::map<std::string, X>> {
  static bool Read(const nlohmann::json& j, std::map<std::string, X>& o, FieldContext& c) {
    std::map<std::string, X> read;
    if (!codec::ReadNamed(j, c, [&](const std::string& name, const nlohmann::json& v) {
          return FieldCodec<X>::Read(v, read[name], c);
        }))
      return false;
    o = std::move(read);
    return true;
  }
  static void Write(const std::map<std::string, X>& v, nlohmann::json& j) requires
      requires(const X& x, nlohmann::json& out) {
    FieldCodec<X>::Write(x, out);
  }
  {
    codec::WriteObject(j);
    for (const auto& [name, x] : v) FieldCodec<X>::Write(x, codec::Member(j, name));
  }
  static std::string Type() { return "object of named " + TypeOfField<X>(); }
};

// A value that may be left out: empty until its key is given.
template <class X>
struct FieldCodec<std::optional<X>> {
  static bool Read(const nlohmann::json& j, std::optional<X>& o, FieldContext& c) {
    X v{};
    if (!FieldCodec<X>::Read(j, v, c)) return false;
    o = std::move(v);
    return true;
  }
  static void Write(const std::optional<X>& v, nlohmann::json& j) requires
      requires(const X& x, nlohmann::json& out) {
    FieldCodec<X>::Write(x, out);
  }
  {
    if (v)
      FieldCodec<X>::Write(*v, j);
    else
      codec::WriteNull(j);
  }
  static std::string Type() { return TypeOfField<X>(); }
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
  static void Write(const S& v, nlohmann::json& j) { Table().WriteObject(&v, j); }
  static std::string Type() { return "object"; }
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
  // A fresh component references nothing.
  static void Write(const Ref<U>&, nlohmann::json& j) { codec::WriteNull(j); }
  static std::string Type() {
    if constexpr (std::is_same_v<U, SceneObject>)
      return "object path";
    else
      return "path to a " + TypeOf<U>().name;
  }
};

}  // namespace cf
