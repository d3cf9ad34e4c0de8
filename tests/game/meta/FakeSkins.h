#pragma once
// A small skin catalogue for the chest room and in-level shop tests: ids with a tier, owned ones
// stored under "TestSkinOwned<id>" through the settings wrappers (as the real records are), and a
// hook that runs inside Grant after the skin's record is written.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Prefs.h"
#include "game/meta/PrizeSkins.h"

namespace cf::test {

class FakeSkins : public IPrizeSkins {
 public:
  struct Skin {
    int id;
    PrizeSkinTier tier;
  };
  explicit FakeSkins(std::vector<Skin> skins) : _skins(std::move(skins)) {}

  bool Exists(int id) const override { return Find(id) != nullptr; }
  bool IsOwned(int id) const override { return Exists(id) && PrefsBoolValue(Key(id), false).GetValue(); }
  std::vector<int> Ids(PrizeSkinTier tier) const override {
    std::vector<int> ids;
    for (const Skin& s : _skins)
      if (s.tier == tier) ids.push_back(s.id);
    return ids;
  }
  bool Grant(int id) override {
    if (!Exists(id)) return false;
    PrefsBoolValue(Key(id), false).SetValue(true);
    granted.push_back(id);
    if (afterGrant) afterGrant();
    return true;
  }
  std::string SpritePath(int) const override { return {}; }
  void Own(int id) { PrefsBoolValue(Key(id), false).SetValue(true); }

  static std::string Key(int id) { return "TestSkinOwned" + std::to_string(id); }
  std::vector<int> granted;
  std::function<void()> afterGrant;

 private:
  const Skin* Find(int id) const {
    for (const Skin& s : _skins)
      if (s.id == id) return &s;
    return nullptr;
  }
  std::vector<Skin> _skins;
};

// Installs the catalogue for the test's lifetime and returns it.
inline FakeSkins& InstallSkins(std::vector<FakeSkins::Skin> skins) {
  auto owned = std::make_unique<FakeSkins>(std::move(skins));
  FakeSkins& ref = *owned;
  SetPrizeSkins(std::move(owned));
  return ref;
}

}  // namespace cf::test
