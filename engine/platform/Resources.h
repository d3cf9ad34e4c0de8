#pragma once
// Packaged resources, loaded by resource path ("Templates/Balls/SmallBall") from the data root.
// The root is, in order: SetRoot() (the --data option), the CUPFALL_DATA environment variable,
// the data folder of the source tree this binary was built from.
//
// Resource paths come from data files and remote settings, so they are checked: no absolute
// paths, no ".." segments, no backslashes; a path that fails is refused, never opened.
#include <string>
#include <vector>

namespace cf {

class Resources {
 public:
  static const std::string& Root();
  static void SetRoot(const std::string& dir);

  // True when `path` is a safe relative resource path.
  static bool IsSafePath(const std::string& path);
  // Full file path for a resource path; `extension` (".json") is added unless the path has it.
  // Empty when the path is unsafe.
  static std::string FilePath(const std::string& path, const std::string& extension = "");
  static bool Exists(const std::string& path, const std::string& extension = "");
  // Reads the whole file; false with `error` set (naming the file) on failure.
  static bool ReadText(const std::string& path, const std::string& extension, std::string& out,
                       std::string& error);
  static bool ReadBytes(const std::string& path, const std::string& extension,
                        std::vector<unsigned char>& out, std::string& error);
  // Resource paths (without extension) of the files directly in `folder` that end in `extension`,
  // sorted by name.
  static std::vector<std::string> List(const std::string& folder, const std::string& extension);
  // Same, through every subfolder.
  static std::vector<std::string> ListRecursive(const std::string& folder, const std::string& extension);
};

}  // namespace cf
