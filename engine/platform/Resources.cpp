/*
 * Maps resource paths to files under one root folder and reads or lists them. Exists, ReadText and
 * ReadBytes get their file name from FilePath, which returns an empty string for a path IsSafePath
 * refuses, so the check comes before the disk is touched. The listing functions check their folder
 * the same way and return paths relative to the root, in the form the readers accept. The root is
 * shared state, so SetRoot affects every later call.
 */
#include "engine/platform/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cf {
namespace fs = std::filesystem;
namespace {
std::string& RootStorage() {
  // Runs once, on first use, so changing CUPFALL_DATA afterwards has no effect. An empty variable
  // counts as unset.
  static std::string root = [] {
    if (const char* env = std::getenv("CUPFALL_DATA"); env && *env) return std::string(env);
#ifdef CUPFALL_SOURCE_DATA_DIR
    return std::string(CUPFALL_SOURCE_DATA_DIR);
#else
    return std::string("data");
#endif
  }();
  return root;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

const std::string& Resources::Root() {
  return RootStorage();
}
void Resources::SetRoot(const std::string& dir) {
  RootStorage() = dir;
}

bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
  if (path.find('\0') != std::string::npos || path.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Only a whole segment is compared: "a/../b" is refused, "a..b" passes.
    if (part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string Resources::FilePath(const std::string& path, const std::string& extension) {
  if (!IsSafePath(path)) return {};
  std::string p = Root() + "/" + path;
  // With ".json", both "Balls/Small" and "Balls/Small.json" end up as the same file.
  if (!extension.empty() && !EndsWith(p, extension)) p += extension;
  return p;
}

bool Resources::Exists(const std::string& path, const std::string& extension) {
  std::string p = FilePath(path, extension);
  std::error_code ec;
  // Folders, refused paths and files whose status cannot be read all give false; the error code
  // overload keeps the last case from throwing.
  return !p.empty() && fs::is_regular_file(p, ec);
}

bool Resources::ReadText(const std::string& path, const std::string& extension, std::string& out,
                         std::string& error) {
  std::string p = FilePath(path, extension);
  if (p.empty()) {
    error = "refused resource path \"" + path + "\" (absolute, '..' or other unsafe characters)";
    return false;
  }
  // Only regular files are read: opening a named pipe or a device would wait for a writer for
  // ever (a symbolic link to a regular file is fine).
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) {
    error = p + ": file not found";
    return false;
  }
  if (!fs::is_regular_file(st)) {
    error = p + ": not a regular file";
    return false;
  }
  // Binary mode prevents newline translation, which ReadBytes relies on to return the exact bytes.
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    error = p + ": cannot be read";
    return false;
  }
  std::ostringstream ss;
  // An empty file sets the fail state of ss, but ss.str() is still an empty string, so the read
  // succeeds. That is why ss is not tested here.
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool Resources::ReadBytes(const std::string& path, const std::string& extension,
                          std::vector<unsigned char>& out, std::string& error) {
  std::string text;
  if (!ReadText(path, extension, text, error)) return false;
  out.assign(text.begin(), text.end());
  return true;
}

static std::vector<std::string> ListImpl(const std::string& folder, const std::string& extension,
                                         bool recursive) {
  std::vector<std::string> out;
  std::string base = folder;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // An empty base means the root itself and skips the check, since IsSafePath refuses empty paths.
  // A refused folder, a missing one and one without matches all give an empty list.
  if (!base.empty() && !Resources::IsSafePath(base)) return out;
  fs::path dir = fs::path(Resources::Root()) / base;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  // Every call takes an error code: an entry that cannot be read (a link to itself, to nothing)
  // is skipped rather than thrown out of a listing.
  auto add = [&](const fs::directory_entry& e) {
    // Kept apart from the ec of the walk: an error on one entry skips that entry, while an error
    // in ec ends the loops below.
    std::error_code fec;
    if (!e.is_regular_file(fec) || fec) return;
    std::string rel = fs::relative(e.path(), Resources::Root(), fec).generic_string();
    if (fec || !EndsWith(rel, extension)) return;
    // With ".json", "Levels/One.json" is listed as "Levels/One", which ReadText accepts with the
    // same extension.
    out.push_back(rel.substr(0, rel.size() - extension.size()));
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) add(*it);
  } else {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) add(*it);
  }
  // Directory iteration has no specified order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Resources::List(const std::string& folder, const std::string& extension) {
  return ListImpl(folder, extension, false);
}
std::vector<std::string> Resources::ListRecursive(const std::string& folder, const std::string& extension) {
  return ListImpl(folder, extension, true);
}

}  // namespace cf
