#pragma once
// Data files read through field tables: every settings and configuration file goes through the
// same reader, so that defaults live in one place (the type's own member initialisers) and every
// error reads the same way:
//
//   "<file>: <place>: <what>"     e.g. "Configuration/Physics.json: layers[3]: expected a string, got a
//   number 3"
//
// the place being the path of the value inside the file ("positionIterations", "cups[1].cup",
// "states[0].clip.length"). A read that fails takes nothing: the destination keeps what it had.
// Keys that begin with "//" are comments. Checks that involve several fields (a name that must
// match another list) are the caller's, reported with DataError so that they read the same.
//
//   struct CupSet {
//     std::vector<CupEntry> cups;
//     static void Describe(Fields<CupSet>& f) { f.Field("cups", &CupSet::cups).Required().NotEmpty<...>(); }
//   };
//   CupSet set;
//   if (!LoadData("Configuration/Cups", set, error)) Log::Error(error);
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/templates/Fields.h"

namespace cf {

// What data files allow: comments. Everything else is strict.
ReadOptions DataFileOptions();

// "<file>: <place>: <what>"; an empty file or place is left out (text handed over by a caller
// that names it itself).
std::string DataError(const std::string& file, const std::string& place, const std::string& what);

// The untyped forms behind ReadData and ParseData: `instance` is read in place (callers that
// want "nothing on failure" read into a copy, as the typed forms do).
bool ReadDataObject(const FieldTable& table, void* instance, const nlohmann::json& j, const std::string& file,
                    std::string& error, const ReadOptions& options);
bool ParseDataObject(const FieldTable& table, void* instance, const std::string& text,
                     const std::string& file, std::string& error, const ReadOptions& options);
// The text of a resource path's ".json" file; false with "<path>.json: <why>".
bool ReadDataText(const std::string& path, std::string& text, std::string& error);

// Reads a JSON value over `out` (keys that are left out keep out's values).
template <class S>
bool ReadData(const nlohmann::json& j, S& out, const std::string& file, std::string& error,
              const ReadOptions& options = DataFileOptions()) {
  S read = out;
  if (!ReadDataObject(FieldCodec<S>::Table(), &read, j, file, error, options)) return false;
  out = std::move(read);
  return true;
}

// Parses JSON text over `out`; malformed text is "<file>: malformed JSON: <what>".
template <class S>
bool ParseData(const std::string& text, S& out, const std::string& file, std::string& error,
               const ReadOptions& options = DataFileOptions()) {
  S read = out;
  if (!ParseDataObject(FieldCodec<S>::Table(), &read, text, file, error, options)) return false;
  out = std::move(read);
  return true;
}

// Reads the resource "<path>.json" over `out`.
template <class S>
bool LoadData(const std::string& path, S& out, std::string& error,
              const ReadOptions& options = DataFileOptions()) {
  std::string text;
  if (!ReadDataText(path, text, error)) return false;
  return ParseData(text, out, path + ".json", error, options);
}

}  // namespace cf
