/*
 * Checks UTF-8 decoding, text layout on the default font, and the particle and trail effects over
 * time. Text tests lay out a string and examine the line count, size and glyph quads. Effect tests
 * set up a component on one object, advance the runtime frame by frame at 60 frames per second,
 * and count what is alive; their frame numbers are chosen to fall clearly before or after an
 * event.
 */
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/Lines.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

TEST(Utf8Test, DecodesTextAndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> expect;
  };
  // Two-byte example: C3 A9 gives 3 * 64 + 0x29 = 0xE9. After a bad continuation only the lead
  // byte is given up, so the '(' survives; an overlong form or a surrogate becomes one replacement
  // for the whole sequence.
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},  // é €
      {"\xF0\x9F\x8E\x89", {0x1F389}},           // four bytes
      {"a\xFFz", {'a', 0xFFFD, 'z'}},            // not a lead byte
      {"\xC3", {0xFFFD}},                        // cut short
      {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},   // bad continuation
      {"\xC0\xAF", {0xFFFD}},                    // overlong
      {"\xED\xA0\x80", {0xFFFD}},                // surrogate
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> got;
    // The loop has no step of its own: NextCodepoint moves i forward. It must consume at least one
    // byte even from broken text, or this would not end.
    for (std::size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.expect) << c.text;
  }
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::Default();
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference the
    // font without a check.
    ASSERT_NE(font, nullptr);
  }
  FontPtr font;
};

TEST_F(TextTest, LayoutMeasuresLinesAndAligns) {
  TextLayoutSettings s;
  s.size = 40;
  TextLayout one, two;
  LayoutText(*font, "Cupfall", s, one);
  EXPECT_EQ(one.lineCount, 1);
  EXPECT_EQ(one.quads.size(), 7u);
  EXPECT_GT(one.size.x, 100.0f);
  EXPECT_NEAR(one.size.y, font->LineHeight() * 40, 1e-3f);
  // Glyph quads carry the distance field's padding around the ink.
  const float pad = 40.0f * Font::kSdfPadding / Font::kAtlasGlyphSize + 0.5f;
  for (const GlyphQuad& q : one.quads) {
    EXPECT_LE(q.max.y, pad) << "glyphs hang below the top of the box";
    // The box starts at y = 0 and extends downwards, so its bottom is at minus its height.
    EXPECT_GE(q.min.y, -one.size.y - pad);
    EXPECT_GE(q.uvMin.x, 0.0f);
    EXPECT_LE(q.uvMax.y, 1.0f);
  }
  LayoutText(*font, "Cup\nfall", s, two);
  EXPECT_EQ(two.lineCount, 2);
  EXPECT_NEAR(two.size.y, one.size.y * 2, 1e-3f);

  s.alignment = TextAlignment::Right;
  s.maxWidth = 400;
  // The earlier layout is passed in again, so its old quads have to be replaced, not added to.
  LayoutText(*font, "Cup", s, one);
  EXPECT_NEAR(one.quads.back().max.x, 400.0f, 6.0f) << "right-aligned in the box";
}

TEST_F(TextTest, LongTextWrapsAtSpacesAndLongWordsBreak) {
  TextLayoutSettings s;
  s.size = 30;
  s.maxWidth = 200;
  TextLayout t;
  LayoutText(*font, "the balls must reach the goal cup", s, t);
  EXPECT_GT(t.lineCount, 1);
  for (const GlyphQuad& q : t.quads) EXPECT_LE(q.max.x, 200.0f + 1.0f);
  EXPECT_EQ(t.quads.size(), 27u) << "spaces make no quads, and no letter is lost";
  // One word without spaces, wider than 200, has to break inside; all 34 letters must still be
  // there.
  LayoutText(*font, "Supercalifragilisticexpialidocious", s, t);
  EXPECT_GT(t.lineCount, 1);
  EXPECT_EQ(t.quads.size(), 34u);
  s.maxWidth = 1;  // narrower than any glyph: one per line, and it still ends
  LayoutText(*font, "abc", s, t);
  EXPECT_EQ(t.lineCount, 3);
}

TEST_F(TextTest, NewGlyphsGrowTheAtlasWithoutMovingOldOnes) {
  // Taken by value, so that the later glyph requests cannot alter what is compared at the end.
  const Glyph a = font->GetGlyph('A');
  const auto version = font->Atlas()->Version();
  for (std::uint32_t c = 0x400; c < 0x500; ++c) font->GetGlyph(c);  // Cyrillic
  EXPECT_GT(font->Atlas()->Version(), version);
  const Glyph& again = font->GetGlyph('A');
  EXPECT_EQ(again.atlasX, a.atlasX);
  EXPECT_EQ(again.atlasY, a.atlasY);
}

class EffectTest : public ::testing::Test {
 protected:
  test::TestRuntime rt;
  // Its initializer uses the runtime, so it must stay declared after it.
  SceneObject* obj = rt.scene().CreateObject("Effect");
};

TEST_F(EffectTest, BurstEmitsOnceThenTheEffectDies) {
  auto* ps = obj->AddComponent<ParticleSystem>();
  // The component plays as soon as it is added; it is stopped and cleared so that the settings
  // below apply from a clean start.
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  ps->loop = false;
  ps->duration = 0.5f;
  ps->rateOverTime = 0;
  // Starts at 0.1 s with 25 particles and runs 2 cycles 0.1 s apart, so the bursts come at 0.1 and
  // 0.2 s.
  ps->bursts = {ParticleSystem::Burst{0.1f, 25, 2, 0.1f}};
  ps->startLifetime = MinMax(0.3f, 0.3f);
  ps->startColor = ColorMinMax(Color(1, 0, 0, 1), Color(1, 1, 0, 1));
  ps->Play();
  rt.Frames(4);  // 0.067 s
  EXPECT_EQ(ps->ParticleCount(), 0);
  rt.Frames(3);  // 0.117 s: the first cycle
  EXPECT_EQ(ps->ParticleCount(), 25);
  for (int i = 0; i < 25; ++i) {
    const Color c = ps->Particles()[i].color;
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_GE(c.g, 0.0f);
    EXPECT_LE(c.g, 1.0f);
  }
  rt.Frames(6);  // 0.217 s: the second cycle
  // The first 25 live for 0.3 s, until about 0.4 s, so both bursts are still counted here.
  EXPECT_EQ(ps->ParticleCount(), 50);
  EXPECT_TRUE(ps->IsPlaying());
  // By now more than 1.2 s have passed, beyond the duration of 0.5 s and the life of the last
  // burst.
  rt.Frames(60);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(EffectTest, RateCapAndStop) {
  auto* ps = obj->AddComponent<ParticleSystem>();  // plays on awake
  ps->rateOverTime = 600;
  ps->maxParticles = 40;
  ps->startLifetime = MinMax(10.0f);
  // Ten frames at 600 per second would emit 100 particles, and with a life of 10 s none has died,
  // so only the cap explains 40.
  rt.Frames(10);
  EXPECT_EQ(ps->ParticleCount(), 40) << "never more than maxParticles";
  ps->Stop();
  // A plain stop ends emission but lets existing particles live on, so the effect still counts as
  // alive until they are cleared.
  EXPECT_FALSE(ps->IsEmitting());
  EXPECT_TRUE(ps->IsAlive());
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(EffectTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
  auto* ps = obj->AddComponent<ParticleSystem>();
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  ps->simulationSpace = ParticleSystem::SimulationSpace::World;
  ps->startSpeed = MinMax(0.0f);
  ps->shape.type = ParticleSystem::ShapeType::Point;
  ps->Emit(1);
  // With zero speed and a point shape the particle has no motion of its own, so a shift could only
  // come from following the emitter.
  obj->GetTransform().SetPosition(Vec3(5, 0, 0));
  rt.Frames(2);
  EXPECT_EQ(ps->Particles()[0].position, Vec3(0.0f));
}

TEST_F(EffectTest, TrailPointsExpireAfterItsTime) {
  auto* trail = obj->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.1f;
  for (int i = 0; i < 10; ++i) {
    obj->GetTransform().SetPosition(Vec3(i * 0.5f, 0, 0));
    rt.Frames(1);
  }
  // Each step of 0.5 exceeds the minimum distance and leaves a point. The ten frames last about
  // 0.17 s, too short for the first to expire, while the 40 idle frames below last 0.67 s.
  EXPECT_EQ(trail->PositionCount(), 10);
  EXPECT_EQ(trail->GetPosition(0), Vec3(0.0f));
  rt.Frames(40);  // standing still: nothing new, the old points go
  EXPECT_EQ(trail->PositionCount(), 0);
  trail->emitting = false;
  obj->GetTransform().SetPosition(Vec3(50, 0, 0));
  rt.Frames(5);
  EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(EffectTest, APauseInEmittingLeavesAGapInTheTrail) {
  auto* trail = obj->AddComponent<TrailRenderer>();
  // Long enough that no point expires during the test, so the counts depend on emission alone.
  trail->time = 10.0f;
  trail->minVertexDistance = 0.1f;
  auto moveTo = [&](float x) {
    obj->GetTransform().SetPosition(Vec3(x, 0, 0));
    rt.Frames(1);
  };
  for (int i = 0; i < 3; ++i) moveTo(static_cast<float>(i));
  trail->emitting = false;
  moveTo(3.0f);
  moveTo(4.0f);
  trail->emitting = true;
  moveTo(5.0f);
  moveTo(6.0f);
  // Points were laid at x = 0, 1, 2, 5 and 6, and none at 3 and 4. Index 3 is the first after the
  // pause, so it alone starts a new stretch and is not joined to x = 2.
  ASSERT_EQ(trail->PositionCount(), 5);
  EXPECT_EQ(trail->GetPosition(3), Vec3(5, 0, 0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(trail->StartsStretch(i), i == 3) << i;
  // After a clear the trail starts afresh: no gap before its first point.
  trail->Clear();
  moveTo(7.0f);
  EXPECT_FALSE(trail->StartsStretch(0));
}

}  // namespace
}  // namespace cf
