/*
 * Keeps track of the balls still asleep on one chunk of the level and tells how many they are
 * worth. Balls are added to two lists, small and big; Init subscribes to the events that report a
 * small ball waking or a big one exploding, and the handlers take that ball off its list. Big
 * balls must be added before Init, which subscribes only to those already listed.
 */
#include "game/core/BorderChunk.h"

#include <algorithm>

#include "engine/templates/FieldChecks.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BigInactiveBall.h"
#include "game/balls/SmallBall.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameManager.h"

namespace cf {

// These specialisations must stand before Describe, which uses the two enums as fields.
template <>
struct EnumNames<BorderChunkInput> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names{{"Left", 0}, {"Center", 1}, {"Right", 2}};
    return names;
  }
};
template <>
struct EnumNames<BorderChunkOutput> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names{
        {"Left", 0}, {"Center", 1}, {"Right", 2}, {"Custom", 3}};
    return names;
  }
};

void BorderChunk::Describe(Fields<BorderChunk>& f) {
  f.Field("height", &BorderChunk::height)
      .Field("input", &BorderChunk::input)
      .Field("output", &BorderChunk::output)
      .Field("finishTrigger", &BorderChunk::finishTrigger)
      .Field("linesCount", &BorderChunk::linesCount)
      .Field("useBallsTargetMultiplier", &BorderChunk::useBallsTargetMultiplier)
      .Field("ballsTargetMultiplier", &BorderChunk::ballsTargetMultiplier)
      .Check<float>(AboveUpTo(0.0f, 100.0f), AboveUpToText(0, 100));
}

// The balls manager must be reachable by now, or waking balls will not lower the count. Clearing
// the handles keeps a repeated call from stacking them.
void BorderChunk::Init() {
  if (GameManager* gm = GameManager::Instance()) {
    if (BallsManager* balls = gm->GetBallsManager())
      _ballBecameActive =
          balls->OnBallBecameActive.Subscribe([this](SmallBall* b) { OnBallBecameActive(b); });
  }
  _bigBallExplosions.clear();
  for (const Ref<BigInactiveBall>& ref : _bigInactiveBalls)
    if (BigInactiveBall* big = ref.Get())
      _bigBallExplosions.push_back(
          big->OnExplosion.Subscribe([this](BigInactiveBall* b) { OnBigBallExploded(b); }));
}

void BorderChunk::SetFinishTrigger(FinishTrigger* trigger) {
  finishTrigger = trigger;
}

// Nulls are skipped but duplicates are not: a ball added twice counts as two, and its waking
// removes one entry.
void BorderChunk::AddInactiveBallsOnChunk(const std::vector<SmallBall*>& balls) {
  for (SmallBall* b : balls)
    if (b) _inactiveBalls.emplace_back(b);
}

void BorderChunk::AddBigInactiveBallOnChunk(BigInactiveBall* ball) {
  if (ball) _bigInactiveBalls.emplace_back(ball);
}

// Each small ball counts as one and each big ball as its ballsAmount: 4 small ones and big ones of
// 10 and 5 give 19. After the 10 explodes the result is 9.
int BorderChunk::GetInactiveBallsAmountOnChunk() const {
  int total = static_cast<int>(_inactiveBalls.size());
  for (const Ref<BigInactiveBall>& ref : _bigInactiveBalls)
    if (BigInactiveBall* big = ref.Get()) total += big->ballsAmount;
  return total;
}

// The event covers the manager's balls in general, so one that is not on this chunk is simply not
// found.
void BorderChunk::OnBallBecameActive(SmallBall* ball) {
  auto it = std::find_if(_inactiveBalls.begin(), _inactiveBalls.end(),
                         [ball](const Ref<SmallBall>& r) { return r.Get() == ball; });
  if (it != _inactiveBalls.end()) _inactiveBalls.erase(it);
}

// Only the ball's entry goes; its handle stays in _bigBallExplosions, so the two lists must not be
// matched by index.
void BorderChunk::OnBigBallExploded(BigInactiveBall* ball) {
  auto it = std::find_if(_bigInactiveBalls.begin(), _bigInactiveBalls.end(),
                         [ball](const Ref<BigInactiveBall>& r) { return r.Get() == ball; });
  if (it != _bigInactiveBalls.end()) _bigInactiveBalls.erase(it);
}

}  // namespace cf
