/*
 * Resolves which cup template a level uses by trying sources in order: the selected cup held by
 * GameData, the first entry of a set file, then the fallback. The selected cup is looked up on
 * every call, while the set file is read at most once per manager and its result, even an empty
 * one, is kept. Set files are parsed through the field descriptions below, which reject a bad path
 * before it becomes a template reference.
 */
#include "game/core/FinishCupsManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/templates/DataFile.h"
#include "game/core/CupsData.h"
#include "game/core/GameData.h"
#include "game/core/PluvioGameConfig.h"

namespace cf {

void FinishCupsManager::Describe(Fields<FinishCupsManager>& f) {
  f.Field("fallbackCup", &FinishCupsManager::fallbackCup);
}

namespace {

// One cup of a set: the path of its template.
struct CupEntry {
  std::string cup;
  static void Describe(Fields<CupEntry>& f) {
    f.Field("cup", &CupEntry::cup)
        .Required()
        .Check<std::string>(
            [](const std::string& path) {
              // An empty string means the path is accepted; anything else is the error message.
              return !path.empty() && Resources::IsSafePath(path)
                         ? std::string()
                         : "must be a template path, got \"" + path + "\"";
            },
            "a template path");
  }
};

struct CupSet {
  std::vector<CupEntry> cups;
  static void Describe(Fields<CupSet>& f) {
    f.Field("cups", &CupSet::cups).Required().NotEmpty<std::vector<CupEntry>>();
  }
};

}  // namespace

bool FinishCupsManager::ParseCupSet(const std::string& text, const std::string& file,
                                    std::vector<TemplateRef>& cups, std::string& error) {
  cups.clear();
  CupSet set;
  // Parsing fills a local set, so a failure leaves the caller's list empty, not half filled.
  if (!ParseData(text, set, file, error)) return false;
  for (const CupEntry& e : set.cups) cups.emplace_back(e.cup);
  return true;
}

bool FinishCupsManager::LoadCupSet(const std::string& path, std::vector<TemplateRef>& cups,
                                   std::string& error) {
  cups.clear();
  std::string text;
  if (!ReadDataText(path, text, error)) return false;
  return ParseCupSet(text, path + ".json", cups, error);
}

const Template* FinishCupsManager::ObtainFinishCupTemplate() {
  // The player's selected cup, from the collection that GameData keeps for the whole run.
  if (GameData::HasInst())
    if (const CupData* cup = GameData::Inst().GetCupsData().GetSelectedCup())
      if (const Template* t = cup->Style.cup.Get()) return t;
  if (!_loaded) {
    // Set before the load, so a broken file is logged once and not read again on later calls.
    _loaded = true;
    const char* path = PluvioGameConfig::Current().IsNewCups() ? CupsNewConfigPath : CupsConfigPath;
    std::string error;
    if (!LoadCupSet(path, _cups, error))
      Log::Error("FinishCupsManager: " + error + "; using the fallback cup");
  }
  // Without the collection (tools, tests), cup 0: the one every player owns.
  if (!_cups.empty())
    if (const Template* t = _cups.front().Get()) return t;
  return fallbackCup.IsSet() ? fallbackCup.Get() : nullptr;
}

}  // namespace cf
