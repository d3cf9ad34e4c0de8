#pragma once
// The coin balance as displayed in the level scene; comes with the coins feature.
namespace cf {

class GameData;

class GameVisualData {
 public:
  explicit GameVisualData(GameData& data) : _data(data) {}

 private:
  GameData& _data;
};

}  // namespace cf
