/*
 * Works out the data folder afresh on every Path() call, so a new override or environment value
 * takes effect at once. The only state kept is the override and the flush handler. FilePath() just
 * builds a string, so a missing folder has to be made with EnsureExists() before the first write.
 */
#include "engine/platform/PersistentData.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cf {
namespace {

std::string& OverridePath() {
  static std::string path;
  return path;
}

void (*g_flush)() = nullptr;

// Unset and empty variables both come back empty, so Path() passes over them alike.
std::string FromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// "/data//" becomes "/data", while a lone "/" is kept because it names the root.
std::string StripTrailingSeparators(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

std::string PersistentData::Path() {
  if (!OverridePath().empty()) return OverridePath();
  std::string profile = FromEnv("CUPFALL_PROFILE");
  if (!profile.empty()) return StripTrailingSeparators(profile);
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  std::string xdg = FromEnv("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return StripTrailingSeparators(xdg) + "/cupfall";
  std::string home = FromEnv("HOME");
  if (!home.empty()) return StripTrailingSeparators(home) + "/.local/share/cupfall";
  return "cupfall-data";
}

void PersistentData::SetPath(const std::string& dir) {
  OverridePath() = dir.empty() ? std::string() : StripTrailingSeparators(dir);
}

bool PersistentData::EnsureExists(std::string* error) {
  const std::string dir = Path();
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  // The folder is tested again instead of using the result of create_directories, which is also
  // false when the folder already exists.
  if (ec || !std::filesystem::is_directory(dir)) {
    if (error)
      *error = "cannot create the data folder " + dir + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  return true;
}

void PersistentData::Flush() {
  if (g_flush) g_flush();
}

void PersistentData::SetFlushHandler(void (*handler)()) {
  g_flush = handler;
}

bool PersistentData::IsSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  // The loop variable is unsigned so that UTF-8 bytes from 0x80 up pass; as a signed char they
  // would be negative and count as control characters.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string PersistentData::FilePath(const std::string& name) {
  if (!IsSafeFileName(name)) return {};
  return Path() + "/" + name;
}

}  // namespace cf
