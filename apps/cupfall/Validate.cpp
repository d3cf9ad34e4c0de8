#include "apps/cupfall/Validate.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apps/cupfall/Playback.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/LevelsConfig.h"
#include "kit/Pluvio.h"

namespace cf::app {

namespace {

void CheckTemplates(const std::string& folder, std::vector<DataFault>& faults) {
  for (const std::string& path : Resources::ListRecursive(folder, ".json")) {
    if (path == "Scenes/Build") continue;  // the build list of scene names, not a scene
    std::string err;
    if (!TemplateLibrary::Check(path, &err)) faults.push_back({err});
  }
}

void CheckMaterials(std::vector<DataFault>& faults) {
  for (const std::string& path : Resources::ListRecursive("Materials", ".json")) {
    std::string err;
    if (!MaterialLibrary::Load(path, &err)) faults.push_back({err});
  }
}

// The ball skins catalogues ("Configuration/BallStyles*"): styles and the materials they name.
void CheckBallStyles(std::vector<DataFault>& faults) {
  for (const std::string& path : Resources::List("Configuration", ".json")) {
    if (path.rfind("Configuration/BallStyles", 0) != 0) continue;
    std::string err;
    if (!BallStyleCatalog::Load(path, &err)) faults.push_back({err});
  }
}

// The build list names the scenes the game can load; the loader and the game scene must be
// among them and exist (the templates check then reads each scene).
void CheckScenes(std::vector<DataFault>& faults) {
  const std::string file = Resources::FilePath("Scenes/Build", ".json");
  std::string text, err;
  if (!Resources::ReadText("Scenes/Build", ".json", text, err)) {
    faults.push_back({err});
    return;
  }
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    faults.push_back({file + ": scenes: expected {\"scenes\": [\"Loader\", \"Game\", ...]}"});
    return;
  }
  std::set<std::string> listed;
  for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
    const nlohmann::json& n = j["scenes"][i];
    const std::string where = file + ": scenes[" + std::to_string(i) + "]";
    if (!n.is_string() || !Resources::IsSafePath("Scenes/" + n.get<std::string>())) {
      faults.push_back({where + ": expected a scene name, got " + n.dump()});
      continue;
    }
    listed.insert(n.get<std::string>());
    if (!Resources::Exists("Scenes/" + n.get<std::string>(), ".json"))
      faults.push_back(
          {where + ": no scene file " + Resources::FilePath("Scenes/" + n.get<std::string>(), ".json")});
  }
  for (const char* needed : {"Loader", "Game"}) {
    if (listed.count(needed)) continue;
    faults.push_back({file + ": scenes: the game needs the scene \"" + std::string(needed) + "\""});
    if (!Resources::Exists(std::string("Scenes/") + needed, ".json"))
      faults.push_back({Resources::FilePath(std::string("Scenes/") + needed, ".json") +
                        ": missing: the game cannot start without it"});
  }
}

// The level list of the shipped remote settings: it must parse, and every chunk it names must be
// a chunk template. Returns the number of levels (0 when the list is unusable).
int CheckLevelsList(std::vector<DataFault>& faults) {
  const std::string file = Resources::FilePath("Kit/config", ".json");
  std::string text, err;
  if (!Resources::ReadText("Kit/config", ".json", text, err)) {
    faults.push_back({err});
    return 0;
  }
  LevelsConfig config;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    const nlohmann::json& settings = j.at("game_settings");
    if (!settings.contains("levelsConfig")) {
      faults.push_back({file + ": game_settings.levelsConfig: missing"});
      return 0;
    }
    config = LevelsConfig::FromJson(settings["levelsConfig"].get<std::string>());
  } catch (const std::exception& e) {
    faults.push_back({file + ": game_settings.levelsConfig: " + e.what()});
    return 0;
  }
  if (config.levels.empty()) faults.push_back({file + ": game_settings.levelsConfig: no levels"});
  for (std::size_t i = 0; i < config.levels.size(); ++i) {
    const LevelConfig& l = config.levels[i];
    std::string where = file + ": game_settings.levelsConfig: levels[" + std::to_string(i) + "]";
    auto check = [&](const std::string& folder, const std::string& name, const std::string& key) {
      const std::string path = folder + name;
      if (!Resources::IsSafePath(path) || !Resources::Exists(path, ".json"))
        faults.push_back({where + "." + key + ": no chunk template \"" + name + "\" (" + path + ".json)"});
    };
    if (!l.lasso.empty()) check("Levels/Chunked/Lasso/", l.lasso, "lasso");
    for (std::size_t b = 0; b < l.borders.size(); ++b)
      check("Levels/Chunked/Border/", l.borders[b], "borders[" + std::to_string(b) + "]");
    if (l.lasso.empty() && l.borders.empty()) faults.push_back({where + ": neither a lasso nor borders"});
  }
  return static_cast<int>(config.levels.size());
}

void CheckSolutions(int levelCount, std::vector<DataFault>& faults) {
  std::set<int> solved;
  for (const std::string& path : Resources::List("Solutions", ".json")) {
    const std::string file = Resources::FilePath(path, ".json");
    Solution s;
    std::string err;
    if (!LoadSolution(file, s, err)) {
      faults.push_back({err});
      continue;
    }
    const std::string stem = path.substr(path.rfind('/') + 1);
    if (stem != std::to_string(s.level)) {
      faults.push_back({file + ": level: " + std::to_string(s.level) + " does not match the file name"});
      continue;
    }
    if (s.level >= levelCount) {
      faults.push_back({file + ": level: there is no level " + std::to_string(s.level) +
                        " (the levels list has " + std::to_string(levelCount) + ")"});
      continue;
    }
    solved.insert(s.level);
  }
  for (int i = 0; i < levelCount; ++i)
    if (!solved.count(i))
      faults.push_back(
          {Resources::FilePath(SolutionPath(i), ".json") + ": missing: every level needs a stored solution"});
}

}  // namespace

std::vector<DataFault> ValidateData() {
  RegisterGameTypes();
  std::vector<DataFault> faults;
  for (const std::string& f : Pluvio::CheckDataFiles()) faults.push_back({f});
  CheckMaterials(faults);
  CheckBallStyles(faults);
  CheckScenes(faults);
  CheckTemplates("Scenes", faults);
  CheckTemplates("Templates", faults);
  CheckTemplates("Levels", faults);
  int levels = CheckLevelsList(faults);
  CheckSolutions(levels, faults);
  return faults;
}

}  // namespace cf::app
