// The physics settings file: the shipped one, and broken ones.
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

namespace cf::test {
namespace {

using SettingsTest = PhysicsTest;

TEST_F(SettingsTest, ShippedFileNamesAll32LayersAndTheMatrixTheGameReliesOn) {
  // These four are checked by number as well as by name, because the settings parser insists on
  // their places. The names below only have to exist.
  for (auto [name, number] : std::vector<std::pair<const char*, int>>{
           {"Border", 12}, {"SmallBall0", 16}, {"IgnoringBalls", 30}, {"IgnoringBalls2", 31}})
    EXPECT_EQ(Layers::NameToLayer(name), number) << name;
  const char* names[] = {"SmallBall1",
                         "BallNotCollidingWithBalls",
                         "ObstacleNotActive",
                         "ObstacleCriticalCollider",
                         "LassoElement",
                         "LassoElementBroken",
                         "Anchor",
                         "NotDrawingMask",
                         "AllowDrawingLayer",
                         "Bomb",
                         "Rocket",
                         "Default"};
  for (const char* n : names) EXPECT_GE(Layers::NameToLayer(n), 0) << n;

  // Turns the ignore flag round, so the expectations read as which layers collide.
  auto collide = [](const char* a, const char* b) {
    return !Physics2D::GetIgnoreLayerCollision(Layers::NameToLayer(a), Layers::NameToLayer(b));
  };
  const char* balls[] = {"SmallBall0", "SmallBall1", "IgnoringBalls", "IgnoringBalls2"};
  for (const char* b : balls) {
    EXPECT_FALSE(collide("BallNotCollidingWithBalls", b)) << b;
    EXPECT_FALSE(collide("ObstacleNotActive", b)) << b;
    EXPECT_TRUE(collide(b, "Border")) << b;
    EXPECT_TRUE(collide(b, "Default")) << b;
    EXPECT_TRUE(collide(b, "Anchor")) << b;
  }
  EXPECT_TRUE(collide("BallNotCollidingWithBalls", "Border"));
  EXPECT_TRUE(collide("SmallBall0", "SmallBall1"));
  EXPECT_FALSE(collide("IgnoringBalls", "SmallBall0"));
  EXPECT_FALSE(collide("IgnoringBalls2", "SmallBall1"));
  EXPECT_EQ(PhysicsSettings::Current().continuous, ContinuousMode::Guarded);
  // The matrix must give the same answer for both orders of a pair, because callers pass the two
  // layers in either order.
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b)
      EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(a, b), Physics2D::GetIgnoreLayerCollision(b, a));
}

TEST_F(SettingsTest, BrokenSettingsAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is a part of the message that names the field at fault. The entries with a bad
  // positionIterations, continuous or colour have no layers either, yet must be refused for the
  // bad field and not for the missing layers.
  const Case cases[] = {
      {"{", "malformed JSON"},
      {"[]", "expected an object"},
      {R"({"layers": ["Default"]})", "layers: expected an array of 32 values"},
      {R"({"gravity": [0, -9.8]})", "layers: missing"},
      {R"({"gravity": [0], "layers": []})", "gravity"},
      {R"({"positionIterations": 0})", "positionIterations"},
      {R"({"continuous": "Sometimes"})", "continuous"},
      {R"({"colour": 1})", "colour: unknown field"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier one can't satisfy the check.
    PhysicsSettings s;
    std::array<std::string, 32> names;
    std::string error;
    EXPECT_FALSE(PhysicsSettings::Parse(c.text, s, names, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
  // A table that moves a layer the game uses by number, or names an unknown layer in a pair.
  std::string layers = "[";
  // Names the layers L0 to L31. Layer 12 is the first whose place is fixed, so the message must
  // point at layers[12].
  for (int i = 0; i < 32; ++i) layers += std::string(i ? "," : "") + "\"L" + std::to_string(i) + "\"";
  layers += "]";
  PhysicsSettings s;
  std::array<std::string, 32> names;
  std::string error;
  EXPECT_FALSE(PhysicsSettings::Parse(R"({"layers": )" + layers + "}", s, names, error));
  EXPECT_NE(error.find("Configuration/Physics.json: layers[12]: must be \"Border\""), std::string::npos)
      << error;

  std::string fixed = "[";
  // The same table with the four fixed layers in their places, which makes it valid. The cases
  // that follow each change one thing about it.
  for (int i = 0; i < 32; ++i) {
    const char* name = i == 12   ? "Border"
                       : i == 16 ? "SmallBall0"
                       : i == 30 ? "IgnoringBalls"
                       : i == 31 ? "IgnoringBalls2"
                                 : "";
    fixed += std::string(i ? "," : "") + "\"" + (*name ? name : "L" + std::to_string(i)) + "\"";
  }
  fixed += "]";
  EXPECT_FALSE(PhysicsSettings::Parse(
      R"({"layers": )" + fixed + R"(, "ignoredCollisions": [["L1", "Nope"]]})", s, names, error));
  // The indices count from 0: the first pair, second name.
  EXPECT_NE(error.find("ignoredCollisions[0][1]: no layer is named \"Nope\""), std::string::npos) << error;
  std::string twice = fixed;
  // The search includes the quotes, so it finds \"L2\" and not the start of \"L20\". Layer 2 then
  // repeats the name of layer 1, and the message must blame the later of the two.
  twice.replace(twice.find("\"L2\""), 4, "\"L1\"");
  EXPECT_FALSE(PhysicsSettings::Parse(R"({"layers": )" + twice + "}", s, names, error));
  EXPECT_NE(error.find("layers[2]: \"L1\" is already layer 1"), std::string::npos) << error;
  // The valid table with a pair of known names parses, even into the objects that the refused
  // calls were given.
  EXPECT_TRUE(PhysicsSettings::Parse(R"({"layers": )" + fixed + R"(, "ignoredCollisions": [["L1", "L2"]]})",
                                     s, names, error))
      << error;
  // collidesWith holds one mask per layer with a bit for each other layer. Ignoring L1 with L2
  // clears bit 2, value 4, in the mask of layer 1.
  EXPECT_EQ(s.collidesWith[1] & (1u << 2), 0u);
}

TEST_F(SettingsTest, DefaultsKeepTheNumberedLayersAndCollideEverything) {
  PhysicsSettings s;
  std::array<std::string, 32> names;
  PhysicsSettings::Defaults(s, names);
  EXPECT_EQ(names[12], "Border");
  EXPECT_EQ(names[16], "SmallBall0");
  EXPECT_EQ(names[30], "IgnoringBalls");
  EXPECT_EQ(names[31], "IgnoringBalls2");
  // All 32 bits set in a mask means that the layer collides with every layer, itself included.
  for (std::uint32_t m : s.collidesWith) EXPECT_EQ(m, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace cf::test
