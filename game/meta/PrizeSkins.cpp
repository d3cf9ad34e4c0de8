#include "game/meta/PrizeSkins.h"

namespace cf {
namespace {

class NoSkins final : public IPrizeSkins {
 public:
  bool Exists(int) const override { return false; }
  bool IsOwned(int) const override { return false; }
  std::vector<int> Ids(PrizeSkinTier) const override { return {}; }
  bool Grant(int) override { return false; }
  PrizeSkinLook Look(int) const override { return {}; }
};

std::unique_ptr<IPrizeSkins>& Slot() {
  static std::unique_ptr<IPrizeSkins> skins = std::make_unique<NoSkins>();
  return skins;
}

}  // namespace

IPrizeSkins& PrizeSkins() {
  return *Slot();
}

void SetPrizeSkins(std::unique_ptr<IPrizeSkins> skins) {
  Slot() = skins ? std::move(skins) : std::make_unique<NoSkins>();
}

}  // namespace cf
