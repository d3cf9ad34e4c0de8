#pragma once
// The languages the user prefers, as the platform tells them, best first.
#include <string>
#include <vector>

namespace cf {

class Locale {
 public:
  // Language tags ("ru", "pt-BR") from the environment the platform sets up (LANGUAGE, LC_ALL,
  // LC_MESSAGES, LANG; a browser build gets LANG from the browser's language): encodings and
  // modifiers are dropped ("ru_RU.UTF-8" gives "ru-RU" then "ru"), and "C" / "POSIX" say nothing.
  static std::vector<std::string> PreferredLanguages();
  // The same reading of one value (exposed for tests).
  static void AddTags(const std::string& value, std::vector<std::string>& out);
};

}  // namespace cf
