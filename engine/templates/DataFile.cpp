/*
 * Turns JSON text or parsed JSON into a typed object through its field table. Text is parsed first
 * and then takes the same path as parsed JSON, so failures from both come out of DataError with
 * the file name in front. The instance is written in place, and the typed templates in the header
 * protect the caller's object by passing a copy.
 */
#include "engine/templates/DataFile.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"

namespace cf {

ReadOptions DataFileOptions() {
  ReadOptions o;
  o.allowComments = true;
  return o;
}

std::string DataError(const std::string& file, const std::string& place, const std::string& what) {
  std::string out = file.empty() ? "" : file + ": ";
  return out + (place.empty() ? "" : place + ": ") + what;
}

bool ReadDataObject(const FieldTable& table, void* instance, const nlohmann::json& j, const std::string& file,
                    std::string& error, const ReadOptions& options) {
  DataFieldContext ctx;
  // The context only points to the options, which must outlive the read.
  ctx.options = &options;
  if (!j.is_object()) {
    error = DataError(file, "", "expected an object at the top, got " + codec::Describe(j));
    return false;
  }
  // With a report callback, top-level field errors go to the callback and the result is still
  // true.
  if (table.ReadObject(instance, j, ctx)) return true;
  error = DataError(file, "", ctx.error);
  return false;
}

bool ParseDataObject(const FieldTable& table, void* instance, const std::string& text,
                     const std::string& file, std::string& error, const ReadOptions& options) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Not only syntax: a number too large for a double ("1e400") is an out_of_range error.
    error = DataError(file, "", std::string("malformed JSON: ") + e.what());
    return false;
  }
  return ReadDataObject(table, instance, j, file, error, options);
}

// The error text is left alone on success.
bool ReadDataText(const std::string& path, std::string& text, std::string& error) {
  std::string why;
  if (Resources::ReadText(path, ".json", text, why)) return true;
  error = why;
  return false;
}

}  // namespace cf
