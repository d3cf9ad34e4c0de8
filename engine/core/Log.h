#pragma once
// Plain-line logging. Module tags such as "[P] " are part of the caller's text. Warnings and errors
// are marked so that a reader (or a test) can tell them apart from information lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed (they still reach captures). Default: Info.
  static void SetPrintLevel(LogLevel level);
  // Silences printing entirely (captures still see every line); headless runs use it for speed.
  static void SetQuiet(bool quiet);
};

// Collects every line written while it lives (nesting allowed); used by tests and tools.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return _lines; }
  // True when some line of at least `level` contains `text`.
  bool Contains(std::string_view text, LogLevel level = LogLevel::Info) const;
  int Count(LogLevel level) const;
  void Clear() { _lines.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> _lines;
};

}  // namespace cf
