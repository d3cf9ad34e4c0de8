// Shipped levels played by their stored solutions, as `cupfall run --solution` plays them, and then
// left running for a while: what the player sees once the cup is full.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/cupfall/GameHost.h"
#include "apps/cupfall/Playback.h"
#include "engine/physics/Body2D.h"
#include "engine/platform/Resources.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/ui/LevelEnd.h"

namespace cf::app {
namespace {

// A ball this slow has come to rest.
constexpr float kRestingSpeed = 0.2f;

// Boots the game in `host` at `level`, plays its stored solution until the level ends, then
// `linger` seconds more.
LevelEnd::Outcome PlayAndLinger(GameHost& host, int level, double linger) {
  HostOptions h;
  h.deterministic = true;
  h.temporaryProfile = true;
  h.quiet = true;
  h.strictData = true;
  h.level = level;
  std::string error;
  EXPECT_TRUE(host.Boot(h, error)) << error;
  Solution s;
  EXPECT_TRUE(LoadSolution(Resources::FilePath(SolutionPath(level), ".json"), s, error)) << error;
  host.GetInput().SetSource(std::make_unique<SolutionInput>(std::move(s)));
  LevelEnd::Outcome outcome = LevelEnd::Outcome::None;
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome o) {
    if (outcome == LevelEnd::Outcome::None) outcome = o;
  });
  Runtime& rt = host.GetRuntime();
  while (outcome == LevelEnd::Outcome::None && host.GameSeconds() < 120.0) rt.Tick();
  const double end = host.GameSeconds();
  while (host.GameSeconds() < end + linger) rt.Tick();
  return outcome;
}

// The balls at rest inside the chunk named `chunk`, within `box` (chunk coordinates: x0, y0, x1, y1).
std::vector<Vec2> RestingIn(const std::string& chunk, const float (&box)[4]) {
  std::vector<Vec2> out;
  GameManager* gm = GameManager::Instance();
  ChunkedLevel* level = gm ? gm->GetLevelInfo() : nullptr;
  BallsManager* balls = gm ? gm->GetBallsManager() : nullptr;
  if (!level || !balls) return out;
  for (const ChunkInfo& info : level->GetChunksInfo()) {
    BorderChunk* c = info.GetBorderChunk();
    if (!c || c->GetObject()->Name() != chunk) continue;
    const Vec3 origin = c->GetTransform().Position();
    for (SmallBall* b : balls->GetActiveBalls()) {
      const Body2D* body = b->GetBody();
      if (!body || glm::length(body->Velocity()) > kRestingSpeed) continue;
      const Vec3 p = b->GetTransform().Position() - origin;
      if (p.x > box[0] && p.y > box[1] && p.x < box[2] && p.y < box[3]) out.emplace_back(p.x, p.y);
    }
  }
  return out;
}

std::string Where(const std::vector<Vec2>& points) {
  std::string s;
  char buf[40];
  for (Vec2 p : points) {
    std::snprintf(buf, sizeof buf, " (%.1f, %.1f)", p.x, p.y);
    s += buf;
  }
  return s;
}

// Chunks where a line is laid over a gap in a slide: once the crowd has passed, no ball is left
// lying on the slide, wedged against a line's end.
TEST(LevelsPlay, NoBallIsLeftOnTheSlidesWhereLinesAreLaid) {
  struct Case {
    int level;
    const char* chunk;
  };
  const Case cases[] = {{0, "B1"}, {1, "B2"}, {9, "B2"}, {10, "B2"}};
  const float slides[4] = {-12.0f, 9.0f, 12.0f, 27.0f};
  for (const Case& c : cases) {
    GameHost host;
    ASSERT_EQ(PlayAndLinger(host, c.level, 8.0), LevelEnd::Outcome::Win) << "level " << c.level;
    const std::vector<Vec2> resting = RestingIn(c.chunk, slides);
    EXPECT_TRUE(resting.empty()) << "level " << c.level << ", chunk " << c.chunk << ":" << Where(resting);
  }
}

}  // namespace
}  // namespace cf::app
