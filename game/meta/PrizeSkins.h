#pragma once
// What the chest room and the in-level shop need of the ball skins: which ids exist, which are
// owned, the ids of a tier, and granting one (owned and worn at once). The skins collection
// answers through this interface; until it is set, there are no skins (a ball prize is then never
// drawn and no skin is offered), which tests replace with a small catalogue of their own.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

struct Sprite;

// How a skin is shown on a tile or in a cup: its image, or (without one) a plain ball in `color`.
struct PrizeSkinLook {
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
};

enum class PrizeSkinTier { Common = 0, Rare = 1 };

class IPrizeSkins {
 public:
  virtual ~IPrizeSkins() = default;
  virtual bool Exists(int id) const = 0;
  virtual bool IsOwned(int id) const = 0;
  // The ids of every skin of `tier`, in the skin data's order.
  virtual std::vector<int> Ids(PrizeSkinTier tier) const = 0;
  // Makes the skin owned and selected (false for an unknown id). Its records are written through
  // the settings wrappers, so a PrefsBatch around the call commits them with the rest.
  virtual bool Grant(int id) = 0;
  // The skin's image resource for a tile or a cup view; empty when it has none.
  virtual std::string SpritePath(int id) const = 0;
  // How a tile shows the skin: by default the image at SpritePath (loaded once), or a plain ball.
  virtual PrizeSkinLook Look(int id) const;
};

// The process's skins; never null.
IPrizeSkins& PrizeSkins();
// Replaces them (null: none again).
void SetPrizeSkins(std::unique_ptr<IPrizeSkins> skins);

}  // namespace cf
