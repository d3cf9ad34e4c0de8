#pragma once
// Static helpers of the meta game. So far the bomb test shared by the connectors and the cup; the
// currency, cup and skin helpers come with their features.
namespace cf {

class SceneObject;
class Bomb;

class GameUtils {
 public:
  // Clears `bomb`; when the object is on the bomb layer and carries a Bomb, stores it there and
  // returns true.
  static bool IsBomb(const SceneObject* object, Bomb*& bomb);
};

}  // namespace cf
