#include "apps/cupfall/Validate.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apps/cupfall/Playback.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/scene/ComponentType.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/LevelsConfig.h"
#include "game/core/PluvioGameConfig.h"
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

// The physics settings name the layers every template uses: checked first, and when they are
// broken the templates are not checked at all (each would only report a layer it cannot find).
bool CheckPhysics(std::vector<DataFault>& faults) {
  const std::string file = Resources::FilePath("Configuration/Physics", ".json");
  std::string text, err;
  if (!Resources::ReadText("Configuration/Physics", ".json", text, err)) {
    faults.push_back({err});
  } else {
    PhysicsSettings settings;
    std::array<std::string, 32> names;
    if (PhysicsSettings::Parse(text, settings, names, err)) return true;
    faults.push_back({file + ": " + err});
  }
  faults.push_back({file + ": the templates were not checked: their layer names come from this file"});
  return false;
}

// A chunk template is a chunk: its root object carries the chunk component the game looks for.
void CheckChunkRoots(const std::string& folder, const char* component, std::vector<DataFault>& faults) {
  const ComponentType* type = FindTypeByName(component);
  for (const std::string& path : Resources::List(folder, ".json")) {
    std::string err;
    const Template* t = TemplateLibrary::Load(path, &err);
    if (!t) continue;  // reported by the templates check
    bool found = false;
    if (!t->IsScene() && !t->Roots().empty())
      for (const TemplateComponent& c : t->Roots()[0].components) {
        if (c.type != type) continue;
        found = true;
        // The game plays a chunk of 0 lines with 1, but a designer who wrote 0 (or -5, or 1000)
        // meant something else.
        const auto lines = c.fields.find("linesCount");
        if (lines != c.fields.end() &&
            (!lines->is_number_integer() || lines->get<long long>() < 1 || lines->get<long long>() > 100))
          faults.push_back({t->File() + ": " + t->Roots()[0].path + ": " + component +
                            ".linesCount: expected a value from 1 to 100, got " + codec::Describe(*lines)});
      }
    if (!found)
      faults.push_back({t->File() + ": " + (t->Roots().empty() ? std::string("(top)") : t->Roots()[0].path) +
                        ": a chunk template needs a " + component + " component on its root object"});
  }
}

// Entries of the data folder that cannot be read at all: links to nowhere or to themselves.
void CheckFolder(std::vector<DataFault>& faults) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(Resources::Root(), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    const fs::file_status status = fs::status(it->path(), sec);
    if (sec || !fs::exists(status))
      faults.push_back({it->path().string() + ": cannot be read (" +
                        (sec ? sec.message() : std::string("a link to nothing")) + ")"});
  }
  if (ec) faults.push_back({Resources::Root() + ": cannot list the data folder: " + ec.message()});
}

// Every other JSON file of the data must at least be JSON.
void CheckJsonFiles(std::vector<DataFault>& faults) {
  std::set<std::string> reported;
  for (const DataFault& f : faults) reported.insert(f.message.substr(0, f.message.find(": ")));
  for (const std::string& path : Resources::ListRecursive("", ".json")) {
    const std::string file = Resources::FilePath(path, ".json");
    if (reported.count(file)) continue;
    std::string text, err;
    if (!Resources::ReadText(path, ".json", text, err)) {
      faults.push_back({err});
      continue;
    }
    try {
      const nlohmann::json parsed = nlohmann::json::parse(text);
      (void)parsed;
    } catch (const nlohmann::json::exception& e) {
      faults.push_back({file + ": malformed JSON: " + e.what()});
    }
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
// a chunk template; every other setting must be of its type and range. Returns the level list
// (empty when it is unusable).
LevelsConfig CheckLevelsList(std::vector<DataFault>& faults) {
  const std::string file = Resources::FilePath("Kit/config", ".json");
  std::string text, err;
  if (!Resources::ReadText("Kit/config", ".json", text, err)) {
    faults.push_back({err});
    return {};
  }
  LevelsConfig config;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return {};  // the kit's own check reports the file
  if (!j.contains("game_settings")) {
    faults.push_back({file + ": game_settings: missing"});
    return {};
  }
  const nlohmann::json& settings = j["game_settings"];
  for (const std::string& f : PluvioGameConfig::Check(settings))
    faults.push_back({file + ": game_settings." + f});
  if (!settings.is_object()) return {};
  if (!settings.contains("levelsConfig")) {
    faults.push_back({file + ": game_settings.levelsConfig: missing"});
    return {};
  }
  if (!settings["levelsConfig"].is_string()) {
    faults.push_back({file + ": game_settings.levelsConfig: expected the level list as a JSON text, got " +
                      codec::Describe(settings["levelsConfig"])});
    return {};
  }
  try {
    config = LevelsConfig::FromJson(settings["levelsConfig"].get<std::string>());
  } catch (const std::exception& e) {
    faults.push_back({file + ": game_settings.levelsConfig: " + e.what()});
    return {};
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
  return config;
}

void CheckSolutions(const LevelsConfig& levels, std::vector<DataFault>& faults) {
  const int levelCount = static_cast<int>(levels.levels.size());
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
    // Chunks in play order: the lasso chunk first when there is one, then the borders.
    const LevelConfig& level = levels.levels[static_cast<std::size_t>(s.level)];
    const int chunks = (level.lasso.empty() ? 0 : 1) + static_cast<int>(level.borders.size());
    for (std::size_t i = 0; i < s.strokes.size(); ++i)
      if (s.strokes[i].chunk >= chunks)
        faults.push_back({file + ": strokes[" + std::to_string(i) + "].chunk: level " +
                          std::to_string(s.level) + " has no chunk " + std::to_string(s.strokes[i].chunk) +
                          " (it has " + std::to_string(chunks) + ")"});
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
  CheckFolder(faults);
  CheckScenes(faults);
  if (CheckPhysics(faults)) {
    CheckTemplates("Scenes", faults);
    CheckTemplates("Templates", faults);
    CheckTemplates("Levels", faults);
    CheckChunkRoots("Levels/Chunked/Border", "BorderChunk", faults);
    CheckChunkRoots("Levels/Chunked/Lasso", "LassoChunk", faults);
  }
  const LevelsConfig levels = CheckLevelsList(faults);
  CheckSolutions(levels, faults);
  CheckJsonFiles(faults);
  return faults;
}

}  // namespace cf::app
