// Crowds of balls in a container of thick walls: fast balls never pass or sink into a wall, and
// two identical runs end identically.
#include <random>

#include "PhysicsFixture.h"

namespace cf::test {
namespace {

using CrowdTest = PhysicsTest;

// A drawn wall: the band outline around a straight line from a to b, half-width 0.4.
SceneObject* DrawnWall(Scene& s, const std::string& name, Vec2 a, Vec2 b) {
  SceneObject* o = s.CreateObject(name);
  o->SetLayer(Layers::NameToLayer("Border"));
  std::vector<Vec2> line;
  const int n = std::max(2, static_cast<int>(glm::length(b - a) / 0.2f));
  for (int i = 0; i <= n; ++i) line.push_back(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
  const Vec2 d = glm::normalize(b - a), left(-d.y, d.x);
  std::vector<Vec2> outline(2 * line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    outline[i] = line[i] + left * 0.4f;
    outline[2 * line.size() - 1 - i] = line[i] - left * 0.4f;
  }
  o->AddComponent<PolygonCollider2D>()->SetPoints(outline);
  return o;
}

struct Crowd {
  std::vector<SceneObject*> balls;
  std::vector<SceneObject*> walls;
};

// A cup 12 wide: level walls (boxes 0.8 thick) on the sides, a drawn wall as its floor and a
// drawn ledge across the middle, and balls thrown down at up to 40 units per second.
Crowd BuildCrowd(Scene& s, int count, unsigned seed) {
  Crowd c;
  for (float x : {-6.4f, 6.4f}) {
    SceneObject* w = s.CreateObject("Side");
    w->GetTransform().SetPosition(Vec3(x, 17, 0));
    w->AddComponent<BoxCollider2D>()->SetSize(Vec2(0.8f, 36));
    c.walls.push_back(w);
  }
  c.walls.push_back(DrawnWall(s, "Floor", Vec2(-6.5f, 0), Vec2(6.5f, 0)));
  c.walls.push_back(DrawnWall(s, "Ledge", Vec2(-6, 5), Vec2(1, 3)));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> ux(-5.5f, 5.5f), uy(8, 30), uv(-40, -10), us(-3, 3);
  const int ballLayer = Layers::NameToLayer("SmallBall0");
  for (int i = 0; i < count; ++i) {
    SceneObject* b = s.CreateObject("Ball");
    b->SetLayer(ballLayer);
    b->GetTransform().SetPosition(Vec3(ux(rng), uy(rng), 0));
    auto* body = b->AddComponent<Body2D>();
    body->SetVelocity(Vec2(us(rng), uv(rng)));
    auto* circle = b->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.25f);
    circle->SetBounciness(0.3f);
    c.balls.push_back(b);
  }
  return c;
}

struct Faults {
  int escaped = 0;
  int insideWalls = 0;
};

Faults Count(const Crowd& c) {
  Faults f;
  const std::uint32_t walls = Layers::Mask(0) | Layers::Mask(Layers::NameToLayer("Border"));
  std::array<Collider2D*, 8> hits{};
  for (SceneObject* b : c.balls) {
    const Vec3 p = b->GetTransform().Position();
    if (p.y < 0.0f || std::fabs(p.x) > 6.0f) ++f.escaped;
    if (Physics2D::OverlapPoint(Vec2(p.x, p.y), hits, walls & ~Layers::Mask(b->Layer())) > 0) ++f.insideWalls;
  }
  return f;
}

TEST_F(CrowdTest, FastBallsNeitherPassNorSinkIntoThickWallsOverSeededRuns) {
  Faults total;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    rt.runtime.NewScene("Crowd");
    Crowd c = BuildCrowd(S(), 120, seed);
    Steps(100);
    const Faults f = Count(c);
    total.escaped += f.escaped;
    total.insideWalls += f.insideWalls;
  }
  EXPECT_EQ(total.escaped, 0);
  EXPECT_EQ(total.insideWalls, 0);
}

TEST_F(CrowdTest, SingleBallAt40UnitsPerSecondStopsAtAWall) {
  struct Case {
    const char* wall;
    float angle;  // direction of travel, degrees from straight down
  };
  const Case cases[] = {{"drawn", 0},  {"drawn", 30}, {"drawn", -60}, {"level", 0},
                        {"level", 45}, {"edge", 0},   {"edge", 20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.wall) + " at " + std::to_string(k.angle));
    rt.runtime.NewScene("Shot");
    // Long enough that the ball is still on it when it has slid to rest.
    const std::string kind = k.wall;
    if (kind == "drawn") {
      DrawnWall(S(), "Wall", Vec2(-200, 0), Vec2(200, 0));
    } else if (kind == "level") {
      Wall("Wall", Vec2(0, 0), Vec2(400, 0.8f));
    } else {
      // A thin edge, raised to where the others' top side is.
      const Vec2 edge[] = {{-200, 0.4f}, {200, 0.4f}};
      Make("Wall", Vec2(0, 0))->AddComponent<EdgeCollider2D>()->SetPoints(edge);
    }
    SceneObject* b = Ball("Ball", Vec2(0, 3));
    const float a = k.angle * kDeg2Rad;
    b->GetComponent<Body2D>()->SetVelocity(Vec2(std::sin(a), -std::cos(a)) * 40.0f);
    for (int i = 0; i < 30; ++i) {
      Steps(1);
      ASSERT_GT(Pos(b).y, 0.4f) << "inside or through the wall at step " << i;
    }
    Steps(40);
    EXPECT_NEAR(Pos(b).y, 0.4f + 0.25f, 0.02f);
  }
}

TEST_F(CrowdTest, TwoIdenticalRunsEndIdentically) {
  std::vector<Vec3> first;
  for (int run = 0; run < 2; ++run) {
    rt.runtime.NewScene("Run");
    Crowd c = BuildCrowd(S(), 80, 42);
    // Events on, and a ball destroyed and a layer changed mid-run, as in play.
    for (SceneObject* b : c.balls) b->AddComponent<EventLog>();
    Steps(40);
    Destroy(c.balls[3]);
    c.balls.erase(c.balls.begin() + 3);
    c.balls[5]->SetLayer(Layers::NameToLayer("BallNotCollidingWithBalls"));
    Steps(40);
    std::vector<Vec3> end;
    for (SceneObject* b : c.balls) end.push_back(b->GetTransform().Position());
    if (run == 0)
      first = end;
    else
      for (std::size_t i = 0; i < end.size(); ++i) {
        EXPECT_EQ(end[i].x, first[i].x) << i;
        EXPECT_EQ(end[i].y, first[i].y) << i;
      }
  }
}

}  // namespace
}  // namespace cf::test
