// `cupfall validate` support: the kit's data files, checked the way the kit reads them.
#include "engine/platform/Resources.h"
#include "kit/KitConfig.h"
#include "kit/Pluvio.h"

namespace cf {

// Goes on after each fault, so one run lists the faults of the settings and of the string tables
// together.
std::vector<std::string> Pluvio::CheckDataFiles() {
  std::vector<std::string> faults;
  const std::string configFile = Resources::FilePath("Kit/config", ".json");
  std::string text, error;
  if (!Resources::ReadText("Kit/config", ".json", text, error)) {
    faults.push_back(configFile + ": " + error);
  } else {
    // With exceptions switched off, broken JSON comes back as a discarded value instead of a
    // throw.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) {
      faults.push_back(configFile + ": not valid JSON");
    } else {
      // Read into a local config, so the check leaves the kit's live settings alone.
      kit::KitConfig config;
      for (const std::string& p : kit::ReadKitConfig(root, config)) faults.push_back(configFile + ": " + p);
      // The reader accepts an absent key, but here it is a fault. A key of the wrong type is
      // listed twice, once for its type and once as missing.
      if (config.appKey.empty()) faults.push_back(configFile + ": appKey: missing");
    }
  }

  const auto tables = Resources::List("Kit", ".json");
  bool english = false;
  for (const std::string& path : tables) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.rfind("strings.", 0) != 0) continue;
    // Noted before the file is read, so an unreadable English table is reported for that and not
    // as missing too.
    english |= name == "strings.en";
    const std::string file = Resources::FilePath(path, ".json");
    if (!Resources::ReadText(path, ".json", text, error)) {
      faults.push_back(file + ": " + error);
      continue;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // Also catches text that is not JSON, since a discarded value is no object.
    if (!j.is_object()) {
      faults.push_back(file + ": expected a JSON object of texts");
      continue;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!it->is_string()) faults.push_back(file + ": " + it.key() + ": expected a text");
  }
  if (!english)
    faults.push_back(Resources::FilePath("Kit/strings.en", ".json") + ": missing (the fallback language)");
  return faults;
}

}  // namespace cf
