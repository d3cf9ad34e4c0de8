/*
 * Holds the process's one skins provider and builds a skin's look from its image path. The slot
 * starts with NoSkins and gets it back when null is set, so PrizeSkins can dereference it without
 * a test.
 */
#include "game/meta/PrizeSkins.h"

#include <map>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace cf {
namespace {

class NoSkins final : public IPrizeSkins {
 public:
  bool Exists(int) const override { return false; }
  bool IsOwned(int) const override { return false; }
  std::vector<int> Ids(PrizeSkinTier) const override { return {}; }
  bool Grant(int) override { return false; }
  std::string SpritePath(int) const override { return {}; }
};

std::unique_ptr<IPrizeSkins>& Slot() {
  static std::unique_ptr<IPrizeSkins> skins = std::make_unique<NoSkins>();
  return skins;
}

}  // namespace

PrizeSkinLook IPrizeSkins::Look(int id) const {
  PrizeSkinLook look;
  const std::string path = SpritePath(id);
  if (path.empty()) return look;
  // Textures are cached by the renderer; the sprite around one is kept per path.
  static std::map<std::string, std::shared_ptr<Sprite>> sprites;
  // Indexing adds an empty entry for a new path; if the load fails it stays empty, so the next
  // call tries again.
  std::shared_ptr<Sprite>& sprite = sprites[path];
  if (!sprite) {
    TexturePtr texture = TextureLibrary::Load(path);
    if (!texture) return look;
    sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
  }
  look.sprite = sprite;
  return look;
}

IPrizeSkins& PrizeSkins() {
  return *Slot();
}

void SetPrizeSkins(std::unique_ptr<IPrizeSkins> skins) {
  // The former provider is destroyed here, so a reference kept from PrizeSkins must not be used
  // afterwards.
  Slot() = skins ? std::move(skins) : std::make_unique<NoSkins>();
}

}  // namespace cf
