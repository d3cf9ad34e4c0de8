#pragma once
// The flow after a won level (stars, coins, next level); comes with the win flow feature.
namespace cf {

class GameManager;

class WinNavigationController {
 public:
  static void OnLevelCompleted(GameManager& gm, int stars);
};

}  // namespace cf
