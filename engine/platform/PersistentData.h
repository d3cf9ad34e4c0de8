#pragma once
// The folder where the game keeps what it writes: the settings database, the kit's own state, the
// events log, downloaded creatives.
//
// Chosen, in order: SetPath() (the --profile option), the CUPFALL_PROFILE environment variable,
// $XDG_DATA_HOME/cupfall, ~/.local/share/cupfall; the current directory's "cupfall-data" when
// none of those can be formed (no HOME).
//
// File names handed to FilePath() may come from outside (a server's creative id), so they are
// checked: a plain name only, no separators, no "." or "..", no control characters.
#include <string>

namespace cf {

class PersistentData {
 public:
  // The folder (no trailing separator). Not created by this call.
  static std::string Path();
  // Overrides the folder for the rest of the process; an empty path returns to the default.
  static void SetPath(const std::string& dir);
  // Creates the folder (and its parents) when missing. False with `error` set when that fails.
  static bool EnsureExists(std::string* error = nullptr);

  // Makes what was written into the folder last. A desktop's files are on disk already, so this
  // does nothing there; a browser keeps the folder in memory and its back end copies it to the
  // page's storage here. Stores call it after every commit.
  static void Flush();
  // Installs the step Flush runs (the browser back end does); null takes it away.
  static void SetFlushHandler(void (*handler)());

  static bool IsSafeFileName(const std::string& name);
  // Path()/name, or empty when the name is not a safe plain file name.
  static std::string FilePath(const std::string& name);
};

}  // namespace cf
