// Shipped levels played by their stored solutions, as `cupfall run --solution` plays them, and then
// left running for a while: what the player sees once the cup is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/cupfall/GameHost.h"
#include "apps/cupfall/Playback.h"
#include "cli/ShippedLevel.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BigBall.h"
#include "game/balls/BigInactiveBall.h"
#include "game/balls/SmallBall.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/FinishCup.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/drawing/Anchor.h"
#include "game/feedback/CamExtendWidth.h"
#include "game/mechanics/Bomb.h"
#include "game/mechanics/ComponentMultiplier.h"
#include "game/mechanics/ComponentSubtraction.h"
#include "game/mechanics/ForceFields.h"
#include "game/mechanics/MechanicsRotator.h"
#include "game/mechanics/Obstacle.h"
#include "game/mechanics/ObstacleMover.h"
#include "game/mechanics/PhysicButton.h"
#include "game/mechanics/Pins.h"
#include "game/mechanics/Rotators.h"
#include "game/mechanics/TapButton.h"
#include "game/mechanics/Tubes.h"
#include "game/ui/LevelEnd.h"

namespace cf::app {
namespace {

// A ball this slow has come to rest.
constexpr float kRestingSpeed = 0.2f;

// Boots the game in `host` at `level`, plays its stored solution until the level ends, then
// `linger` seconds more; `eachFrame` runs after every frame.
LevelEnd::Outcome PlayAndLinger(GameHost& host, int level, double linger,
                                const std::function<void()>& eachFrame = {}) {
  std::string error;
  EXPECT_TRUE(BootShippedLevel(host, level, error)) << error;
  Solution s;
  EXPECT_TRUE(LoadSolution(Resources::FilePath(SolutionPath(level), ".json"), s, error)) << error;
  host.GetInput().SetSource(std::make_unique<SolutionInput>(std::move(s)));
  LevelEnd::Outcome outcome = LevelEnd::Outcome::None;
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome o) {
    if (outcome == LevelEnd::Outcome::None) outcome = o;
  });
  Runtime& rt = host.GetRuntime();
  auto tick = [&] {
    rt.Tick();
    if (eachFrame) eachFrame();
  };
  while (outcome == LevelEnd::Outcome::None && host.GameSeconds() < 120.0) tick();
  const double end = host.GameSeconds();
  while (host.GameSeconds() < end + linger) tick();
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

// What a player must see or touch keeps clear of the screen's sides, where phones take edge
// gestures: 4 % of the width of a 9:16 screen.
constexpr float kSideMargin = 0.04f;

// The widest reach to either side of the view's centre line seen in a level, and what reached it.
struct Reach {
  float x = 0.0f;
  std::string what;
  double at = 0.0;
  void Take(const Collider2D& c, const std::string& kind, double t) {
    Vec2 lo, hi;
    c.GetBounds(lo, hi);
    const Vec3 cam = camera ? camera->GetTransform().Position() : Vec3(0.0f);
    if (hi.y < cam.y - halfHeight || lo.y > cam.y + halfHeight) return;  // out of sight
    const float camX = cam.x;
    const float r = std::max(camX - lo.x, hi.x - camX);
    if (r > x) {
      x = r;
      char where[48];
      std::snprintf(where, sizeof where, " at (%.1f, %.1f)", (lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
      what = kind + where;
      at = t;
    }
  }
  template <class T>
  void TakeAll(Scene& scene, const char* kind, double t) {
    std::vector<T*> found;
    scene.FindComponentsOfType<T>(found);
    std::vector<Collider2D*> colliders;
    for (T* m : found) {
      // A pin once pulled slides away out of play.
      if (const InteractPin* pin = m->GetObject()->template GetComponentInParent<InteractPin>();
          pin && pin->IsFree())
        continue;
      colliders.clear();
      m->GetObject()->template GetComponentsInChildren<Collider2D>(colliders);
      for (Collider2D* c : colliders) Take(*c, std::string(kind) + " " + m->GetObject()->Name(), t);
    }
  }
  Camera* camera = nullptr;
  float halfHeight = 0.0f;  // of the view at 9:16
};

// Every shipped level, played by its solution: the small balls in every frame, and the anchors,
// big balls, mechanics and cups, stay inside the view at 9:16 by the margin. The view is the
// level's own (a level that needs more room widens it).
TEST(LevelsPlay, WhatThePlayerSeesAndTouchesKeepsClearOfTheScreenSides) {
  int levels = 1;
  for (int level = 0; level < levels; ++level) {
    GameHost host;
    Reach reach;
    float allowed = 0.0f;
    int frame = 0;
    bool ended = false;
    Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome) { ended = true; });
    const LevelEnd::Outcome outcome = PlayAndLinger(host, level, 0.0, [&] {
      Scene* scene = host.GetRuntime().ActiveScene();
      GameManager* gm = GameManager::Instance();
      if (!scene || !gm || ended) return;
      if (allowed == 0.0f) {
        levels = static_cast<int>(GameData::Inst().GetLevelConfigs().size());
        const OrthoCamExtendWidth* view = scene->FindComponentOfType<OrthoCamExtendWidth>();
        ASSERT_NE(view, nullptr);
        reach.camera = view->componentCamera.Get();
        reach.halfHeight = view->SizeFor(view->targetAspect);
        const float halfWidth = reach.halfHeight * view->targetAspect;
        allowed = halfWidth * (1.0f - 2.0f * kSideMargin);
      }
      const double t = host.GameSeconds();
      if (BallsManager* balls = gm->GetBallsManager())
        for (SmallBall* b : balls->GetActiveBalls())
          if (const Collider2D* c = b->GetObject()->GetComponent<Collider2D>())
            reach.Take(*c, "a small ball", t);
      if (frame++ % 10 != 0) return;
      reach.TakeAll<Anchor>(*scene, "anchor", t);
      reach.TakeAll<BigBall>(*scene, "big ball", t);
      reach.TakeAll<BigInactiveBall>(*scene, "big grey ball", t);
      reach.TakeAll<FinishCup>(*scene, "cup", t);
      reach.TakeAll<Obstacle>(*scene, "obstacle", t);
      reach.TakeAll<ObstacleMover>(*scene, "moving obstacle", t);
      reach.TakeAll<Bomb>(*scene, "bomb", t);
      reach.TakeAll<MechanicsRotator>(*scene, "rotator", t);
      reach.TakeAll<Rotator>(*scene, "rotator", t);
      reach.TakeAll<RotatorBalk>(*scene, "rotating bar", t);
      reach.TakeAll<PhysicButton>(*scene, "button", t);
      reach.TakeAll<TapButton>(*scene, "tap button", t);
      reach.TakeAll<Pin>(*scene, "pin", t);
      reach.TakeAll<ComponentMultiplier>(*scene, "multiplier", t);
      reach.TakeAll<ComponentSubtraction>(*scene, "subtraction", t);
      reach.TakeAll<Teleport>(*scene, "teleport", t);
      reach.TakeAll<Bumper>(*scene, "bumper", t);
    });
    EXPECT_EQ(outcome, LevelEnd::Outcome::Win) << "level " << level + 1;
    EXPECT_GT(allowed, 0.0f);
    EXPECT_LE(reach.x, allowed) << "level " << level + 1 << ": " << reach.what << " reaches " << reach.x
                                << " from the view's centre at " << reach.at << " s (allowed " << allowed
                                << ")";
  }
}

}  // namespace
}  // namespace cf::app
