#pragma once
// Scene names, as listed in Scenes/Build.json.
namespace cf {

struct Scenes {
  static constexpr const char* LOADER = "Loader";
  static constexpr const char* GAME = "Game";
};

}  // namespace cf
