#pragma once
// A collection of small balls kept twice: in insertion order (for walking every ball) and indexed
// by scene object (for the cup and the gates, which only know the object that hit them). The
// entries are plain pointers walked every step: a ball leaves the lists in its own OnDestroy (see
// SmallBall), so the lists never hold a destroyed ball.
#include <unordered_map>
#include <vector>

namespace cf {

class SmallBall;
class SceneObject;

class IndexedBallsList {
 public:
  IndexedBallsList();
  // Throws std::logic_error when the ball is already in the list: a ball is registered once.
  void Add(SmallBall* ball);
  // Does nothing for a ball that is not in the list.
  void Remove(SmallBall* ball);
  bool TryGetBall(const SceneObject* ballObj, SmallBall*& ball) const;
  bool Contains(const SmallBall* ball) const;
  // The live list, in insertion order. Do not walk it while balls are added or removed.
  const std::vector<SmallBall*>& GetBalls() const { return _balls; }
  int Count() const { return static_cast<int>(_balls.size()); }

 private:
  std::unordered_map<const SceneObject*, SmallBall*> _ballsIndex;
  std::vector<SmallBall*> _balls;
};

}  // namespace cf
