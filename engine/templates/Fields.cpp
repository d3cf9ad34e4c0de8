/*
 * Reads and writes JSON values through tables of named fields. ReadObject matches keys to entries
 * and calls their readers; the codec functions convert single values and leave a message in the
 * context when they refuse one. On the way out of nested values, each level puts its own key or
 * index in front of that message, which builds a place such as "states[0].name". The write
 * functions go the other way and favour short, readable numbers and names.
 */
#include "engine/templates/Fields.h"

#include <cmath>
#include <limits>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace cf {

using json = nlohmann::json;

// Data files have no scene objects to resolve against, so a reference is refused with an error at
// once.
void DataFieldContext::RequestReference(const std::string&, std::string, std::function<bool(SceneObject*)>) {
  Fail("references to objects belong in templates, not in data files");
}

namespace {

// "states" + "[0].name: ..." -> "states[0].name: ..."; "speed" + "expected ..." -> "speed: expected ...".
std::string Place(const std::string& key, const std::string& error) {
  // Without a message from the reader, the place alone becomes the error.
  if (error.empty()) return key;
  return key + (error[0] == '[' || error[0] == '.' ? "" : ": ") + error;
}

}  // namespace

// Fields are written straight into the instance, so those read before a failure stay changed; a
// caller that wants all or nothing reads into a copy. Keys are visited in the sorted order of the
// JSON object, not in file order, which decides the error met first. Missing required fields are
// looked for only after the present ones have been read.
bool FieldTable::ReadObject(void* instance, const json& object, FieldContext& ctx,
                            const char* const* skip) const {
  const ReadOptions* o = ctx.options;
  if (!object.is_object()) {
    ctx.Fail("expected an object, got " + codec::Describe(object));
    return false;
  }
  // A failure either ends the read or, with a report, is handed on and the read goes on. Only the
  // outermost object reports: a nested one fails as a whole, so that the field holding it is
  // reported with the full place and keeps its value.
  const bool reporting = o && o->report && ctx.depth == 0;
  // Restores the depth on each way out, including an exception. The reporting flag above is taken
  // before the increment, so the outermost object sees 0 and a nested one at least 1.
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(ctx.depth);
  // Returns true when the read may go on with the next field and false when it must stop.
  auto failed = [&](std::string message) {
    if (reporting) {
      o->report(std::move(message));
      ctx.error.clear();
      return true;
    }
    ctx.error = std::move(message);
    return false;
  };
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    bool skipped = false;
    // The skip list ends with a null pointer, and the list itself may be null.
    for (const char* const* s = skip; s && *s; ++s)
      if (key == *s) skipped = true;
    if (skipped || (o && o->allowComments && key.rfind("//", 0) == 0)) continue;
    const FieldEntry* e = Find(key);
    if (!e) {
      if (o && o->ignoreUnknown) continue;
      if (!failed(key + ": unknown field")) return false;
      continue;
    }
    // The field keeps the value the instance already has.
    if (o && o->nullIsDefault && it.value().is_null()) continue;
    // Keeps a message left by an earlier field from being attached to this one.
    ctx.error.clear();
    if (!e->read(instance, it.value(), ctx))
      if (!failed(Place(key, ctx.error))) return false;
  }
  // Presence is what counts here: a required key whose value is null passes this test.
  for (const FieldEntry& e : entries)
    if (e.required && !object.contains(e.name))
      if (!failed(e.name + ": missing (required)")) return false;
  return true;
}

void FieldTable::WriteObject(const void* instance, json& out) const {
  out = json::object();
  // Fields without a writer are left out of the object.
  for (const FieldEntry& e : entries)
    if (e.write) e.write(instance, out[e.name]);
}

namespace codec {

namespace {
// -0 and rounding dust of the Euler conversion read as clean degrees.
float Tidy(float d) {
  // Rounds to thousandths of a degree: 89.99999 becomes 90, and -0.0004 becomes -0.
  const float r = std::round(d * 1000.0f) / 1000.0f;
  // -0 compares equal to 0, so this replaces it with plain 0.
  return r == 0.0f ? 0.0f : r;
}
}  // namespace

namespace {
// Whether `j` nests deeper than `limit`, found without recursion: dump() recurses once per level,
// and a hostile file may nest a hundred thousand arrays deep.
bool NestsDeeperThan(const json& j, int limit) {
  // The stack lives on the heap and pairs a value with the number of containers around it. With a
  // limit of 2, [[1]] passes, while the innermost array of [[[1]]] sits at depth 2 and returns
  // true.
  std::vector<std::pair<const json*, int>> todo{{&j, 0}};
  while (!todo.empty()) {
    const auto [value, depth] = todo.back();
    todo.pop_back();
    if (!value->is_structured()) continue;
    if (depth >= limit) return true;
    for (const json& child : *value) todo.emplace_back(&child, depth + 1);
  }
  return false;
}
}  // namespace

// Gives the kind followed by the text, as in "a number 3". Null returns early, so it does not read
// "null null".
std::string Describe(const json& j) {
  if (j.is_null()) return "null";
  std::string s = NestsDeeperThan(j, 32) ? (j.is_array() ? "[[[...]]]" : "{...}") : j.dump();
  // 37 characters plus the dots make 40, so a shortened text is never longer than an uncut one may
  // be.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  const char* kind = j.is_string()    ? "a string"
                     : j.is_boolean() ? "a boolean"
                     : j.is_number()  ? "a number"
                     : j.is_array()   ? "an array"
                     : j.is_object()  ? "an object"
                                      : "null";
  return std::string(kind) + " " + s;
}

// Hands back its condition, so a reader can test with it or, with false, record the message and
// return in one statement.
static bool Expect(bool ok, const char* what, const json& j, FieldContext& ctx) {
  if (!ok) ctx.Fail(std::string("expected ") + what + ", got " + Describe(j));
  return ok;
}

bool ReadBool(const json& j, bool& out, FieldContext& ctx) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  // 0 and 1 are accepted for switches written as numbers.
  if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) {
    out = j.get<long long>() == 1;
    return true;
  }
  return Expect(false, "true or false", j, ctx);
}

bool ReadInt(const json& j, int& out, FieldContext& ctx) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    // Checked in 64 bits, before the cast could change the value.
    if (v < INT32_MIN || v > INT32_MAX) return Expect(false, "a 32-bit integer", j, ctx);
    out = static_cast<int>(v);
    return true;
  }
  // Whole numbers written as floats are accepted: 3.0 reads as 3, while 2.5 is refused.
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (d == std::floor(d) && d >= INT32_MIN && d <= INT32_MAX) {
      out = static_cast<int>(d);
      return true;
    }
  }
  return Expect(false, "an integer", j, ctx);
}

bool ReadInt64(const json& j, long long& out, FieldContext& ctx) {
  // Stricter than ReadInt: 3.0 is refused here.
  if (j.is_number_integer()) {
    out = j.get<long long>();
    return true;
  }
  return Expect(false, "an integer", j, ctx);
}

bool ReadFloat(const json& j, float& out, FieldContext& ctx) {
  if (!Expect(j.is_number(), "a number", j, ctx)) return false;
  double d = j.get<double>();
  // 1e39 is a finite double but an infinite float.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return Expect(false, "a finite number", j, ctx);
  out = static_cast<float>(d);
  return true;
}

bool ReadDouble(const json& j, double& out, FieldContext& ctx) {
  if (!Expect(j.is_number(), "a number", j, ctx)) return false;
  out = j.get<double>();
  return true;
}

bool ReadString(const json& j, std::string& out, FieldContext& ctx) {
  if (!Expect(j.is_string(), "a string", j, ctx)) return false;
  out = j.get<std::string>();
  return true;
}

// The buffer must have room for maxN floats. Elements the array does not supply keep what the
// caller put there, which is how optional components get their defaults. The callers pass a local
// buffer, so a bad element halfway through leaves their output untouched.
static bool ReadFloats(const json& j, float* out, std::size_t minN, std::size_t maxN, const char* what,
                       FieldContext& ctx) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return Expect(false, what, j, ctx);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return Expect(false, what, j, ctx);
    out[i] = j[i].get<float>();
    // Tests the converted float, so a number that became infinite in the conversion is refused
    // too.
    if (!std::isfinite(out[i])) return Expect(false, what, j, ctx);
  }
  return true;
}

bool ReadVec2(const json& j, Vec2& out, FieldContext& ctx) {
  float v[2] = {0, 0};
  if (!ReadFloats(j, v, 2, 2, "[x, y]", ctx)) return false;
  out = Vec2(v[0], v[1]);
  return true;
}

bool ReadVec3(const json& j, Vec3& out, FieldContext& ctx) {
  // [x, y] leaves z at 0.
  float v[3] = {0, 0, 0};
  if (!ReadFloats(j, v, 2, 3, "[x, y] or [x, y, z]", ctx)) return false;
  out = Vec3(v[0], v[1], v[2]);
  return true;
}

bool ReadVec4(const json& j, Vec4& out, FieldContext& ctx) {
  float v[4] = {0, 0, 0, 0};
  if (!ReadFloats(j, v, 4, 4, "[x, y, z, w]", ctx)) return false;
  out = Vec4(v[0], v[1], v[2], v[3]);
  return true;
}

bool ReadColor(const json& j, Color& out, FieldContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (Color::FromHex(s.c_str(), out)) return true;
    return Expect(false, "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]", j, ctx);
  }
  // Alpha starts at 1, so [1, 0, 0] is opaque red.
  float v[4] = {1, 1, 1, 1};
  if (!ReadFloats(j, v, 3, 4, "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]", ctx)) return false;
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

bool ReadRotation(const json& j, Quat& out, FieldContext& ctx) {
  // A single number is a turn about z: 90 is the same as [0, 0, 90].
  if (j.is_number()) {
    out = math::Euler(0, 0, j.get<float>());
    return true;
  }
  float v[3] = {0, 0, 0};
  if (!ReadFloats(j, v, 3, 3, "a z angle in degrees or Euler angles [x, y, z]", ctx)) return false;
  out = math::Euler(v[0], v[1], v[2]);
  return true;
}

// With an empty name list only integers are accepted. Otherwise a value may be given by name or by
// number, and the number must belong to one of the names.
bool ReadEnum(const json& j, int& out, const std::vector<std::pair<std::string, int>>& names,
              FieldContext& ctx) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (!names.empty()) {
      bool known = false;
      // Compared in 64 bits, so a large number cannot match by being cut down to an int first.
      for (auto& [n, value] : names) known = known || value == v;
      if (!known) return Expect(false, "one of the listed values", j, ctx);
    }
    out = static_cast<int>(v);
    return true;
  }
  if (j.is_string() && !names.empty()) {
    std::string s = j.get<std::string>();
    for (auto& [n, value] : names)
      if (n == s) {
        out = value;
        return true;
      }
    std::string list;
    for (auto& [n, value] : names) list += (list.empty() ? "" : ", ") + n;
    ctx.Fail("unknown value \"" + s + "\" (one of: " + list + ")");
    return false;
  }
  return Expect(false, names.empty() ? "an integer" : "a name or an integer", j, ctx);
}

// An exactly of 0 accepts an array of whatever length, even empty. The size is set only on
// success.
bool ReadArray(const json& j, std::size_t& size, FieldContext& ctx, std::size_t exactly) {
  if (exactly > 0) {
    const std::string what = "an array of " + std::to_string(exactly) + " values";
    if (!Expect(j.is_array() && j.size() == exactly, what.c_str(), j, ctx)) return false;
  } else if (!Expect(j.is_array(), "an array", j, ctx)) {
    return false;
  }
  size = j.size();
  return true;
}

// Without options, null is treated as an ordinary value.
bool IsDefaultNull(const json& j, const FieldContext& ctx) {
  return j.is_null() && ctx.options && ctx.options->nullIsDefault;
}

// Calls the reader once per entry and stops at the first refusal; entries handed over before that
// are not taken back.
bool ReadNamed(const json& j, FieldContext& ctx,
               const std::function<bool(const std::string& name, const json& value)>& read) {
  if (!Expect(j.is_object(), "an object of named values", j, ctx)) return false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (ctx.options && ctx.options->allowComments && it.key().rfind("//", 0) == 0) continue;
    if (!read(it.key(), it.value())) {
      // The leading dot lets Place join the outer key without a colon: "left: expected a number"
      // becomes ".left: expected a number", and under the key "sides" it ends as "sides.left:
      // expected a number".
      ctx.error = "." + Place(it.key(), ctx.error);
      return false;
    }
  }
  return true;
}

const json& At(const json& j, std::size_t i) {
  // There is no bounds check on a const array, so the index must be below the size that ReadArray
  // gave.
  return j[i];
}

void PrefixElement(std::size_t i, FieldContext& ctx) {
  // For element 2, ".name: missing (required)" becomes "[2].name: missing (required)".
  ctx.error = Place(fmt::format("[{}]", i), ctx.error);
}

bool ReadStruct(const FieldTable& table, void* instance, const json& j, FieldContext& ctx) {
  if (!table.ReadObject(instance, j, ctx)) {
    // "expected an object" is about the value itself; a field's failure names the field.
    if (j.is_object()) ctx.error = "." + ctx.error;
    return false;
  }
  return true;
}

// Null is a valid answer here, not an error: the path is emptied and isNull tells it apart from an
// empty string in the file.
bool ReadPath(const json& j, std::string& path, bool& isNull, FieldContext& ctx) {
  isNull = j.is_null();
  if (isNull) {
    path.clear();
    return true;
  }
  return ReadString(j, path, ctx);
}

std::string Shortest(double v) {
  // Whole numbers print without exponent or decimals, so 1e4 gives "10000". The size limit keeps
  // the cast to long long in range and sends infinity on to the general format.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<long long>(v));
  // A float 0.1 widened to double is 0.10000000149011612; going back to float prints "0.1". A
  // double that no float matches keeps its own digits.
  const std::string asFloat = fmt::format("{}", static_cast<float>(v));
  // A value that a float holds exactly prints as the float's shortest form.
  return static_cast<double>(static_cast<float>(v)) == v ? asFloat : fmt::format("{}", v);
}

void Write(bool v, json& out) {
  out = v;
}
void Write(int v, json& out) {
  out = v;
}
void Write(long long v, json& out) {
  out = v;
}
void Write(float v, json& out) {
  // Through the shortest text, so that 0.4f shows as 0.4 and not as 0.4000000059604645.
  out = std::strtod(fmt::format("{}", v).c_str(), nullptr);
}
void Write(double v, json& out) {
  out = v;
}
void Write(const std::string& v, json& out) {
  out = v;
}
void Write(const Vec2& v, json& out) {
  out = json::array();
  // The float overload runs per component, so vectors get the same short numbers as single floats.
  Write(v.x, out.emplace_back());
  Write(v.y, out.emplace_back());
}
void Write(const Vec3& v, json& out) {
  out = json::array();
  Write(v.x, out.emplace_back());
  Write(v.y, out.emplace_back());
  Write(v.z, out.emplace_back());
}
void Write(const Vec4& v, json& out) {
  out = json::array();
  Write(v.x, out.emplace_back());
  Write(v.y, out.emplace_back());
  Write(v.z, out.emplace_back());
  Write(v.w, out.emplace_back());
}
void Write(const Color& v, json& out) {
  out = json::array();
  Write(v.r, out.emplace_back());
  Write(v.g, out.emplace_back());
  Write(v.b, out.emplace_back());
  Write(v.a, out.emplace_back());
}
void Write(const Quat& v, json& out) {
  // Stored as three Euler angles in degrees, x, y, z, a form that ReadRotation accepts.
  const Vec3 e = glm::degrees(glm::eulerAngles(v));
  Write(Vec3(Tidy(e.x), Tidy(e.y), Tidy(e.z)), out);
}
void WriteEnum(int v, const std::vector<std::pair<std::string, int>>& names, json& out) {
  // When several names share a value, the first in the list is written. A value without a name
  // goes out as a number, which ReadEnum takes back only if the name list is empty.
  for (const auto& [n, value] : names)
    if (value == v) {
      out = n;
      return;
    }
  out = v;
}
void WriteNull(json& out) {
  out = nullptr;
}
void WriteArray(std::size_t n, json& out) {
  out = json::array();
  // The nulls are placeholders that give the array its full length, so Element can return a slot
  // to fill for each index below n.
  for (std::size_t i = 0; i < n; ++i) out.push_back(nullptr);
}
json& Element(json& array, std::size_t i) {
  return array[i];
}
void WriteObject(json& out) {
  out = json::object();
}
json& Member(json& object, const std::string& name) {
  // A name that is not there yet is added with a null value, ready to be written through the
  // reference.
  return object[name];
}
std::string EnumType(const std::vector<std::pair<std::string, int>>& names) {
  if (names.empty()) return "integer";
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("\"" + names[i].first + "\"");
  return "one of " + list;
}

}  // namespace codec
}  // namespace cf
