#pragma once
// The game's whole analytics vocabulary, in one place: the names kept for back ends that send
// named events, the chunk name form, and the names of the events sent straight to the publisher
// kit (AnalyticsEvents.h sends those with their values).
#include <string>

namespace cf {

// Named events and parameters for back ends that send them (none of ours does yet).
struct AnalyticsConstants {
  static constexpr const char* FirstOpen = "first_open";
  static constexpr const char* LevelStart = "level_start";
  static constexpr const char* LevelComplete = "level_complete";
  static constexpr const char* LevelRestart = "level_restart";
  static constexpr const char* LevelFail = "level_fail";
  static constexpr const char* InterstitialStart = "int_start";
  static constexpr const char* RewardedStart = "rew_start";
  static constexpr const char* RewardedComplete = "rew_complete";

  static constexpr const char* LevelNum = "level_num";
  static constexpr const char* CurrentConfigVersion = "current_config_version";
  static constexpr const char* InitialConfigVersion = "initial_config_version";
  static constexpr const char* PlacementId = "placement_id";
  static constexpr const char* MoveCount = "move_count";
  static constexpr const char* UsedBoosterCount = "used_booster_count";
};

struct AnalyticsNames {
  // "{level}_{stage}": 12_2 is the second stage of level 12.
  static std::string ChunkName(int levelNumber, int stageNumber);

  // Events sent straight to the kit.
  static constexpr const char* PurchaseNoAds = "purchase_no_ads";
  static constexpr const char* IapError = "c_iap_error";
  static constexpr const char* IapPurchaseError = "c_iap_purchase_error";
  static constexpr const char* IapConfirmError = "c_iap_confirm_error";
  static constexpr const char* IapRestoreError = "c_iap_restore_error";
  static constexpr const char* PauthStarted = "pauth_started";
  static constexpr const char* PauthUiRequired = "pauth_ui_required";
  static constexpr const char* PauthSuccess = "pauth_success";
  static constexpr const char* PauthFailed = "pauth_failed";
  static constexpr const char* PauthDisabled = "pauth_disabled";
  static constexpr const char* PauthTimeout = "pauth_timeout";
  static constexpr const char* CrossConfig = "cross_config";
  static constexpr const char* CrossInstalled = "cross_installed";
  static constexpr const char* CrossCached = "cross_cached";
  static constexpr const char* CrossDownloaded = "cross_downloaded";
  static constexpr const char* CrossShow = "cross_show";
  static constexpr const char* CrossClick = "cross_click";
  static constexpr const char* CrossClickId = "cross_click_id";
  static constexpr const char* CrossError = "cross_error";
  // The kit's own exception event, sent by the cross-promotion code.
  static constexpr const char* KitException = "pv_exception";
  static constexpr const char* InterstitialPopupShow = "pv_interstitial_popup_show";
  static constexpr const char* InterstitialPopupHide = "pv_interstitial_popup_hide";
  static constexpr const char* InterstitialPopupSkip = "pv_interstitial_popup_skip";

  // Values of the no-ads purchase context.
  static constexpr const char* ContextWinPanel = "win_panel";
  static constexpr const char* ContextSettingsPanel = "settings_panel";
  // Sign-in failure codes with their own text.
  static constexpr int PauthCodeCancelled = -2;
  static constexpr int PauthCodeSilentOnly = -1;
};

}  // namespace cf
