/*
 * Builds a ranked list of language tags from environment variables: each value that is set is
 * split at colons, its pieces are normalised, and a tag already listed keeps its earlier, better
 * place.
 */
#include "engine/platform/Locale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace cf {

namespace {
void AddOne(std::string tag, std::vector<std::string>& out) {
  // "ru_RU.UTF-8@euro" -> "ru_RU" -> "ru-RU".
  tag = tag.substr(0, tag.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") return;
  std::replace(tag.begin(), tag.end(), '_', '-');
  // One other character drops the whole tag. The cast is needed because std::isalnum is undefined
  // for negative char values.
  for (char c : tag)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return;
  const std::size_t dash = tag.find('-');
  std::string primary = tag.substr(0, dash);
  std::transform(primary.begin(), primary.end(), primary.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (primary.empty()) return;
  const std::string full = dash == std::string::npos ? primary : primary + tag.substr(dash);
  for (const std::string& t : {full, primary})
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
}
}  // namespace

void Locale::AddTags(const std::string& value, std::vector<std::string>& out) {
  // LANGUAGE holds a list: "ru:en".
  std::size_t start = 0;
  // The <= admits the empty piece after a final colon, as in "ru:", which AddOne ignores; start
  // never passes the size, where substr would throw.
  while (start <= value.size()) {
    const std::size_t colon = value.find(':', start);
    AddOne(value.substr(start, colon == std::string::npos ? std::string::npos : colon - start), out);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
}

std::vector<std::string> Locale::PreferredLanguages() {
  std::vector<std::string> out;
  // LANGUAGE "ru:en" with LANG "ru_RU.UTF-8" gives "ru", "en", "ru-RU".
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name)) AddTags(v, out);
  return out;
}

}  // namespace cf
