#pragma once
// The products the game sells, and the screens a purchase can start from.
namespace cf {

struct Purchases {
  static constexpr const char* NO_ADS = "vimbly.noads";
  static constexpr const char* CONTEXT_WIN_PANEL = "win_panel";
  static constexpr const char* CONTEXT_SETTINGS_PANEL = "settings_panel";
};

}  // namespace cf
