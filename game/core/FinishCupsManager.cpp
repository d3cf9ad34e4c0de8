#include "game/core/FinishCupsManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/templates/Fields.h"
#include "game/core/PluvioGameConfig.h"

namespace cf {

void FinishCupsManager::Describe(Fields<FinishCupsManager>& f) {
  f.Field("fallbackCup", &FinishCupsManager::fallbackCup);
}

bool FinishCupsManager::ParseCupSet(const std::string& text, const std::string& file,
                                    std::vector<TemplateRef>& cups, std::string& error) {
  cups.clear();
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = file + ": not valid JSON";
    return false;
  }
  const auto it = j.is_object() ? j.find("cups") : j.end();
  if (it == j.end() || !it->is_array() || it->empty()) {
    error = file + ": \"cups\" must be a non-empty array";
    return false;
  }
  std::vector<TemplateRef> read;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& entry = (*it)[i];
    const auto cup = entry.is_object() ? entry.find("cup") : entry.end();
    if (cup == entry.end() || !cup->is_string() || cup->get<std::string>().empty() ||
        !Resources::IsSafePath(cup->get<std::string>())) {
      error = file + ": cups[" + std::to_string(i) + "].cup must be a template path";
      return false;
    }
    read.emplace_back(cup->get<std::string>());
  }
  cups = std::move(read);
  return true;
}

bool FinishCupsManager::LoadCupSet(const std::string& path, std::vector<TemplateRef>& cups,
                                   std::string& error) {
  cups.clear();
  std::string text;
  if (!Resources::ReadText(path, ".json", text, error)) return false;
  return ParseCupSet(text, path + ".json", cups, error);
}

const Template* FinishCupsManager::ObtainFinishCupTemplate() {
  if (!_loaded) {
    _loaded = true;
    const char* path = PluvioGameConfig::Current().IsNewCups() ? CupsNewConfigPath : CupsConfigPath;
    std::string error;
    if (!LoadCupSet(path, _cups, error))
      Log::Error("FinishCupsManager: " + error + "; using the fallback cup");
  }
  // The selected cup id comes with the cups collection; cup 0 is the one every player owns.
  if (!_cups.empty())
    if (const Template* t = _cups.front().Get()) return t;
  return fallbackCup.IsSet() ? fallbackCup.Get() : nullptr;
}

}  // namespace cf
