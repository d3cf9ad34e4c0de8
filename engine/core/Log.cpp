/*
 * Sends each line first to every live capture, through a shared list that captures join on
 * construction and leave on destruction, and then to stderr if the print settings allow it.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace cf {
namespace {
// Built on first use, so logging works even from another file's static initializers.
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}
LogLevel g_printLevel = LogLevel::Info;
bool g_quiet = false;
}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  for (LogCapture* c : Captures()) c->_lines.push_back({level, std::string(text)});
  if (g_quiet || level < g_printLevel) return;
  const char* mark = level == LogLevel::Error ? "ERROR: " : level == LogLevel::Warning ? "WARNING: " : "";
  // A string_view need not end in a null, so its length is passed as the precision.
  std::fprintf(stderr, "%s%.*s\n", mark, static_cast<int>(text.size()), text.data());
}

void Log::SetPrintLevel(LogLevel level) {
  g_printLevel = level;
}
void Log::SetQuiet(bool quiet) {
  g_quiet = quiet;
}

LogCapture::LogCapture() {
  Captures().push_back(this);
}
LogCapture::~LogCapture() {
  auto& c = Captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  for (const LogLine& l : _lines)
    if (l.level >= level && l.text.find(text) != std::string::npos) return true;
  return false;
}

// Matches the level exactly, while Contains also accepts higher ones.
int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const LogLine& l : _lines) n += l.level == level ? 1 : 0;
  return n;
}

}  // namespace cf
