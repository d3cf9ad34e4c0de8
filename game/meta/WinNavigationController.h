#pragma once
// What happens when a level is won, before the next one: the stars are recorded and new ones paid
// for in coins, the saved level moves on (so quitting on the win panel resumes at the next level),
// the completion is reported and felt (heavy haptic), the cup collection takes its point, and the
// player is routed through at most one interlude before the win panel:
//   1. this win completes a cup: the win panel at once (its gauge offers the cup);
//   2. else the chest room, when it is enabled and more than two keys are held (kept to exactly 3);
//   3. else the in-level shop, when one is due for this level and its offer can be made;
//   4. else the win panel.
// The screens belong to the UI: it subscribes to the routes below for as long as its scene lives.
#include <functional>

#include "engine/events/Event.h"
#include "game/meta/InLevelShop.h"

namespace cf {

class GameManager;

class WinNavigationController {
 public:
  // `stars` is the live rating when the last chunk is won (3 for a level that is a lasso alone).
  // A won level earns at least one star.
  static void OnLevelCompleted(GameManager& gm, int stars);

  struct Routes {
    // The win panel, with the number of newly earned stars.
    Event<int> ShowWinPanel;
    // An interlude; the argument runs when it closes (and shows the win panel).
    Event<std::function<void()>> ShowChestRoom;
    Event<InLevelShopPanelData, std::function<void()>> ShowInLevelShop;
  };
  static Routes& Screens();

  // Keys the chest room keeps after a win that opens it.
  static constexpr int ChestRoomKeys = 3;
};

}  // namespace cf
