/*
 * Checks the small helpers on their own: angles and lengths of 2D vectors, random picks and
 * shuffles over containers, and the cached lookup of the bomb and rocket layers. Random results
 * are tested by what must hold for any seed, or by seeding twice and comparing. The layer test
 * alters static names and a static cache, and resets both when done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/feedback/ArrayExtensions.h"
#include "game/feedback/CommonUtils.h"
#include "game/feedback/LayersUtil.h"
#include "game/feedback/Vector2Extension.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

TEST(Vector2ExtensionTest, AnglesAreDegreesInZeroTo360) {
  struct Case {
    Vec2 v;
    float angle;
  };
  const Case cases[] = {{{1, 0}, 0},
                        {{0, 1}, 90},
                        {{-1, 0}, 180},
                        {{0, -1}, 270},
                        {{1, -1}, 315},
                        // A hair below the axis must not come out as 360.
                        {{1, -1e-9f}, 0}};
  for (const Case& c : cases) {
    const float a = Vector2Extension::Angle(c.v);
    EXPECT_NEAR(a, c.angle, 1e-4f) << c.v.x << "," << c.v.y;
    // For (1, -1e-9) the raw angle is about -6e-8 degrees. Adding 360 in float rounds to exactly
    // 360, because neighbouring floats there are about 3e-5 apart, so the result has to be brought
    // back to 0.
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 360.0f);
  }
  // Signed angle from the reference to v.
  EXPECT_NEAR(Vector2Extension::Angle(Vec2(0, 1), Vec2(1, 0)), -90.0f, 1e-4f);
  EXPECT_NEAR(Vector2Extension::Angle(Vec2(1, 0), Vec2(0, 1)), 90.0f, 1e-4f);
}

TEST(Vector2ExtensionTest, TurningKeepsLengthAndLengthKeepsDirection) {
  // (3, 4) has length 5, so at 90 degrees it becomes (0, 5); its old direction does not matter.
  const Vec2 v = Vector2Extension::SetAngle(Vec2(3, 4), 90.0f);
  EXPECT_NEAR(v.x, 0.0f, 1e-5f);
  EXPECT_NEAR(v.y, 5.0f, 1e-5f);
  const Vec2 r = Vector2Extension::RotateRad(Vec2(1, 0), kPi / 2);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);

  // The factor is 10 / 5 = 2, giving (6, 8).
  const Vec2 l = Vector2Extension::SetLength(Vec2(3, 4), 10.0f);
  EXPECT_NEAR(l.x, 6.0f, 1e-5f);
  EXPECT_NEAR(l.y, 8.0f, 1e-5f);
  // A zero vector has no direction to stretch along, so it comes back unchanged instead of
  // dividing by zero.
  EXPECT_EQ(Vector2Extension::SetLength(Vec2(0, 0), 10.0f), Vec2(0, 0));
  // SetLength2 takes the squared length: 25 is what (3, 4) already has.
  EXPECT_EQ(Vector2Extension::SetLength2(Vec2(3, 4), 25.0f), Vec2(3, 4));
  // 1 * 4 - 2 * 3 = -2, so the sign depends on the order of the arguments.
  EXPECT_FLOAT_EQ(Vector2Extension::Crs(Vec2(1, 2), Vec2(3, 4)), -2.0f);
  EXPECT_FLOAT_EQ(Vector2Extension::Dot(Vec2(1, 2), Vec2(3, 4)), 11.0f);
  EXPECT_EQ(Vector2Extension::Scl(Vec2(1, 2), 3.0f), Vec2(3, 6));
}

TEST(ArrayExtensionsTest, RandomShuffleAndFor) {
  Random::InitState(11);
  const std::vector<int> empty;
  // An empty container yields the element type's default value here, whereas CommonUtils throws.
  EXPECT_EQ(ArrayExtensions::Random(empty), 0);
  const std::vector<std::string> names = {"a", "b", "c"};
  for (int i = 0; i < 20; ++i) {
    const std::string pick = ArrayExtensions::Random(names);
    EXPECT_TRUE(pick == "a" || pick == "b" || pick == "c");
  }

  std::vector<int> one = {7};
  ArrayExtensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
  std::array<int, 8> values = {0, 1, 2, 3, 4, 5, 6, 7};
  ArrayExtensions::Shuffle(values);
  // Sorting a copy proves that the shuffle only reorders: no value is lost or doubled.
  std::array<int, 8> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::array<int, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The same seed shuffles the same way again.
  Random::InitState(5);
  std::vector<int> a = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ArrayExtensions::Shuffle(a);
  Random::InitState(5);
  std::vector<int> b = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ArrayExtensions::Shuffle(b);
  EXPECT_EQ(a, b);

  std::vector<int> seen;
  // Packs element and index into one number, so a single comparison checks that both arrive
  // together and in order.
  ArrayExtensions::For(b, [&](int& e, int i) { seen.push_back(e * 100 + i); });
  ASSERT_EQ(seen.size(), b.size());
  EXPECT_EQ(seen[3], b[3] * 100 + 3);
  int sum = 0;
  ArrayExtensions::For(b, [&](int& e) { sum += e; });
  EXPECT_EQ(sum, 45);
  // Calling an empty std::function would throw std::bad_function_call, so For has to test it
  // first.
  std::function<void(int&)> missing;
  ArrayExtensions::For(b, missing);  // does nothing
}

TEST(CommonUtilsTest, EmptyDataIsAnError) {
  const std::vector<int> empty;
  try {
    CommonUtils::GetRandomIndex(empty);
    // FAIL records the failure and returns from the test rather than throwing, so the handler
    // below cannot swallow it.
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Data is empty");
  }
  // The pointer overload treats a null container like an empty one.
  const std::vector<int>* missing = nullptr;
  EXPECT_THROW(CommonUtils::GetRandom(missing), std::logic_error);
  const std::vector<int> data = {4, 5};
  for (int i = 0; i < 10; ++i) {
    const int idx = CommonUtils::GetRandomIndex(data);
    EXPECT_TRUE(idx == 0 || idx == 1);
    const int v = CommonUtils::GetRandom(data);
    EXPECT_TRUE(v == 4 || v == 5);
  }
}

TEST(LayersUtilTest, BombAndRocketByName) {
  test::TestRuntime rt;
  Layers::ResetNames();
  Layers::SetName(11, "Bomb");
  Layers::SetName(13, "Rocket");
  // The cache is cleared after the names are set, so that numbers kept from an earlier lookup
  // cannot be returned.
  LayersUtil::ResetCache();
  EXPECT_EQ(LayersUtil::GetBombLayer(), 11);
  // The mask has the layer's own bit set: layer 11 gives 2048.
  EXPECT_EQ(LayersUtil::GetBombMask(), 1 << 11);
  EXPECT_EQ(LayersUtil::GetRocketMask(), 1 << 13);
  SceneObject* bomb = rt.scene().CreateObject("Bomb");
  bomb->SetLayer(11);
  SceneObject* other = rt.scene().CreateObject("Other");
  EXPECT_TRUE(LayersUtil::IsBomb(bomb));
  EXPECT_FALSE(LayersUtil::IsBomb(other));
  EXPECT_FALSE(LayersUtil::IsBomb(nullptr));
  // Kept once computed: renaming the layers later changes nothing.
  Layers::SetName(11, "Renamed");
  EXPECT_EQ(LayersUtil::GetBombLayer(), 11);
  LayersUtil::ResetCache();
  Layers::ResetNames();
}

}  // namespace
}  // namespace cf
