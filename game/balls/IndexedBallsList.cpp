/*
 * Keeps a vector and a map of the same balls in step: the vector gives the order, the map finds a
 * ball by its object without a walk.
 */
#include "game/balls/IndexedBallsList.h"

#include <algorithm>
#include <stdexcept>

#include "game/balls/SmallBall.h"

namespace cf {

IndexedBallsList::IndexedBallsList() {
  // A level holds a few hundred balls; growing past that is rare and only costs at creation.
  _ballsIndex.reserve(512);
  _balls.reserve(512);
}

void IndexedBallsList::Add(SmallBall* ball) {
  const SceneObject* key = ball->GetObject();
  // The map refuses a duplicate before the vector is touched, so the throw leaves both unchanged.
  if (!_ballsIndex.emplace(key, ball).second)
    throw std::logic_error("IndexedBallsList: the ball \"" + ball->GetObject()->Name() +
                           "\" is already registered");
  _balls.push_back(ball);
}

void IndexedBallsList::Remove(SmallBall* ball) {
  auto it = _ballsIndex.find(ball->GetObject());
  if (it == _ballsIndex.end() || it->second != ball) return;
  _ballsIndex.erase(it);
  auto pos = std::find(_balls.begin(), _balls.end(), ball);
  // Erasing shifts the later entries down, which costs a walk but keeps the insertion order.
  if (pos != _balls.end()) _balls.erase(pos);
}

bool IndexedBallsList::TryGetBall(const SceneObject* ballObj, SmallBall*& ball) const {
  auto it = _ballsIndex.find(ballObj);
  // On a miss the caller's pointer is left untouched.
  if (it == _ballsIndex.end()) return false;
  ball = it->second;
  return true;
}

bool IndexedBallsList::Contains(const SmallBall* ball) const {
  auto it = _ballsIndex.find(ball->GetObject());
  return it != _ballsIndex.end() && it->second == ball;
}

}  // namespace cf
