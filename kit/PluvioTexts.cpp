// Localised texts: one flat JSON object per language, data/Kit/strings.<lang>.json, key -> text,
// with "{0}".."{4}" where values go.
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "kit/KitState.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

constexpr const char* kFallbackLanguage = "en";

// Language names end up in a resource path, so only plain tags ("en", "pt-BR") are taken.
bool IsLanguageTag(const std::string& lang) {
  if (lang.empty() || lang.size() > 16) return false;
  for (char c : lang)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

// The table of `lang`, loaded once; a missing or broken file gives an empty table (logged once).
const nlohmann::json& Table(const std::string& lang) {
  kit::KitState& s = kit::State();
  auto it = s.stringTables.find(lang);
  if (it != s.stringTables.end()) return it->second;
  nlohmann::json table = nlohmann::json::object();
  const std::string path = "Kit/strings." + lang;
  std::string text, error;
  if (!Resources::ReadText(path, ".json", text, error)) {
    Log::Error("[Pluvio] no texts for language \"" + lang + "\": " + error);
  } else {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
      Log::Error("[Pluvio] " + Resources::FilePath(path, ".json") +
                 " is not a JSON object of texts; ignored");
    } else {
      for (auto e = j.begin(); e != j.end(); ++e) {
        if (e->is_string())
          table[e.key()] = *e;
        else
          Log::Error("[Pluvio] " + Resources::FilePath(path, ".json") + ": \"" + e.key() +
                     "\" is not a text");
      }
    }
  }
  return s.stringTables.emplace(lang, std::move(table)).first->second;
}

// Puts the values in, in one pass, so a value that itself contains "{1}" stays as it is.
std::string PutValuesIn(const std::string& text, const std::string* values[5]) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '4' &&
        text[i + 2] == '}') {
      out += *values[text[i + 1] - '0'];
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string Pluvio::getLocalizedString(const std::string& key, const std::string& val1,
                                       const std::string& val2, const std::string& val3,
                                       const std::string& val4, const std::string& val5) {
  const std::string lang = Language();
  const nlohmann::json* table = &Table(lang);
  auto it = table->find(key);
  if (it == table->end() && lang != kFallbackLanguage) {
    table = &Table(kFallbackLanguage);
    it = table->find(key);
  }
  if (it == table->end()) {
    if (kit::State().missingTextsLogged.insert(key).second)
      Log::Warning("[Pluvio] no text for key \"" + key + "\" in \"" + lang + "\"");
    return key;
  }
  const std::string* values[5] = {&val1, &val2, &val3, &val4, &val5};
  return PutValuesIn(it->get_ref<const std::string&>(), values);
}

void Pluvio::SetLanguage(const std::string& language) {
  if (!IsLanguageTag(language)) {
    Log::Error("[Pluvio] \"" + language + "\" is not a language tag; keeping \"" + Language() + "\"");
    return;
  }
  kit::State().language = language;
}

std::string Pluvio::Language() {
  const kit::KitState& s = kit::State();
  if (!s.language.empty()) return s.language;
  const std::string& configured = kit::Config().language;
  return IsLanguageTag(configured) ? configured : std::string(kFallbackLanguage);
}

}  // namespace cf
