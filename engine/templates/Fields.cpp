#include "engine/templates/Fields.h"

#include <cmath>
#include <limits>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace cf {

using json = nlohmann::json;

bool FieldTable::ReadObject(void* instance, const json& object, FieldContext& ctx,
                            const char* const* skip) const {
  if (!object.is_object()) {
    ctx.Fail("expected an object, got " + codec::Describe(object));
    return false;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    bool skipped = false;
    for (const char* const* s = skip; s && *s; ++s)
      if (key == *s) skipped = true;
    if (skipped) continue;
    const FieldEntry* e = Find(key);
    if (!e) {
      ctx.error = key + ": unknown field";
      return false;
    }
    if (!e->read(instance, it.value(), ctx)) {
      ctx.error =
          key + (ctx.error.empty() || ctx.error[0] == '[' || ctx.error[0] == '.' ? "" : ": ") + ctx.error;
      return false;
    }
  }
  return true;
}

namespace codec {

std::string Describe(const json& j) {
  if (j.is_null()) return "null";
  std::string s = j.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  const char* kind = j.is_string()    ? "a string"
                     : j.is_boolean() ? "a boolean"
                     : j.is_number()  ? "a number"
                     : j.is_array()   ? "an array"
                     : j.is_object()  ? "an object"
                                      : "null";
  return std::string(kind) + " " + s;
}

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
    if (v < INT32_MIN || v > INT32_MAX) return Expect(false, "a 32-bit integer", j, ctx);
    out = static_cast<int>(v);
    return true;
  }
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

static bool ReadFloats(const json& j, float* out, std::size_t minN, std::size_t maxN, const char* what,
                       FieldContext& ctx) {
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return Expect(false, what, j, ctx);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return Expect(false, what, j, ctx);
    out[i] = j[i].get<float>();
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
  float v[4] = {1, 1, 1, 1};
  if (!ReadFloats(j, v, 3, 4, "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]", ctx)) return false;
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

bool ReadRotation(const json& j, Quat& out, FieldContext& ctx) {
  if (j.is_number()) {
    out = math::Euler(0, 0, j.get<float>());
    return true;
  }
  float v[3] = {0, 0, 0};
  if (!ReadFloats(j, v, 3, 3, "a z angle in degrees or Euler angles [x, y, z]", ctx)) return false;
  out = math::Euler(v[0], v[1], v[2]);
  return true;
}

bool ReadEnum(const json& j, int& out, const std::vector<std::pair<std::string, int>>& names,
              FieldContext& ctx) {
  if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (!names.empty()) {
      bool known = false;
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

bool ReadArray(const json& j, std::size_t& size, FieldContext& ctx) {
  if (!Expect(j.is_array(), "an array", j, ctx)) return false;
  size = j.size();
  return true;
}

const json& At(const json& j, std::size_t i) {
  return j[i];
}

void PrefixElement(std::size_t i, FieldContext& ctx) {
  ctx.error = fmt::format("[{}] {}", i, ctx.error);
}

bool ReadStruct(const FieldTable& table, void* instance, const json& j, FieldContext& ctx) {
  std::string saved;
  if (!table.ReadObject(instance, j, ctx)) {
    ctx.error = "." + ctx.error;
    return false;
  }
  return true;
}

bool ReadPath(const json& j, std::string& path, bool& isNull, FieldContext& ctx) {
  isNull = j.is_null();
  if (isNull) {
    path.clear();
    return true;
  }
  return ReadString(j, path, ctx);
}

}  // namespace codec
}  // namespace cf
