#pragma once
// Every ad occasion of the game, by the placement name the kit gets unchanged.
namespace cf {

struct AdsPlacements {
  // Interstitials, asked for as part of a restart of the level scene.
  static constexpr const char* InterFailRetry = "ad_interstitial_fail_retry";
  static constexpr const char* InterWinNext = "ad_interstitial_win_next";
  static constexpr const char* InterRestart = "ad_interstitial_restart";
  // Named for the kit's dashboards; no flow of the game shows them.
  static constexpr const char* InterBetweenStages = "ad_interstitial_between_stages";
  static constexpr const char* InterBetweenLevels = "ad_interstitial_between_levels";

  // Rewarded videos, each bound to one offer.
  static constexpr const char* RewardedGetCup = "ad_rewarded_get_cup";
  static constexpr const char* RewardedSkipLevelFailPanel = "ad_rewarded_skip_level_fail";
  static constexpr const char* RewardedSkipLevelHud = "ad_rewarded_skip_level_hud";
  static constexpr const char* RewardedGetBall = "ad_rewarded_get_ball";
  static constexpr const char* RewardedGetChestKeys = "ad_rewarded_get_chest_keys";
};

}  // namespace cf
