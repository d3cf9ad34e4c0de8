#pragma once
// The offer of the in-level shop: a skin to take for a rewarded ad, by id. The panel also carries
// a coins offer that nothing fills yet (-1 and 0).
namespace cf {

struct InLevelShopPanelData {
  int CoinsBall = -1;
  int CoinsBallCost = 0;
  int RewardedBall = -1;
};

}  // namespace cf
