#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FeedbackTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/templates/Template.h"
#include "game/feedback/BallsSoundManager.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
namespace {

std::unique_ptr<AudioClip> ClipOf(double seconds, const std::string& name) {
  return std::make_unique<AudioClip>(
      name, 8000, 1, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 8000.0), 0));
}

// A SoundsManager wired to its sources by hand, with 0.3 s clips (every gate window is shorter).
class Sounds : public ::testing::Test {
 public:
  void SetUp() override {
    Random::InitState(7);
    SceneObject* root = world.rt.scene().CreateObject("Sounds");
    sounds = root->AddComponent<SoundsManager>();
    gameState = world.rt.scene().CreateObject("GameState")->AddComponent<AudioSource>();
    pops = world.rt.scene().CreateObject("Default")->AddComponent<AudioSource>();
    ui = world.rt.scene().CreateObject("Ui")->AddComponent<AudioSource>();
    sounds->gameStateAudioSource = gameState;
    sounds->defaultAudioSource = pops;
    sounds->uiAudioSource = ui;
    // Wired before it wakes, as a scene file would have it.
    SceneObject* ballsObject = world.rt.scene().CreateObject("Balls");
    ballsObject->SetActive(false);
    for (AudioSource*& band : bands)
      band = world.rt.scene().CreateObject("Band")->AddComponent<AudioSource>();
    balls = ballsObject->AddComponent<BallsSoundManager>();
    balls->firstAudioSource = bands[0];
    balls->secondAudioSource = bands[1];
    balls->thirdAudioSource = bands[2];
    balls->firstClips = {clip.get()};
    balls->secondClips = {clip.get(), other.get()};
    balls->thirdClips = {other.get()};
    sounds->ballsSoundManager = balls;
    ballsObject->SetActive(true);
    for (const AudioClip** field :
         {&sounds->tightenRope, &sounds->ballsBurst, &sounds->spike1PartNegativeSound,
          &sounds->spike1PartRipRope, &sounds->spike2PartPuff, &sounds->win, &sounds->fail, &sounds->scaleCup,
          &sounds->breakBorder, &sounds->brickSound, &sounds->bubblesPopSound, &sounds->chestKeyCollectSound,
          &sounds->chestRoomShow, &sounds->chestRoomAddKeys, &sounds->chestRoomOpenChest})
      *field = clip.get();
    sounds->win = other.get();
  }
  std::uint64_t Started() const {
    std::uint64_t n = gameState->StartedCount() + pops->StartedCount() + ui->StartedCount();
    for (AudioSource* b : bands) n += b->StartedCount();
    return n;
  }
  void Silence() {
    for (AudioSource* s : {gameState, pops, ui}) s->Stop();
  }

  std::unique_ptr<AudioClip> clip = ClipOf(0.3, "Clip");
  std::unique_ptr<AudioClip> other = ClipOf(0.3, "Other");
  test::FeedbackWorld world;
  SoundsManager* sounds = nullptr;
  BallsSoundManager* balls = nullptr;
  AudioSource* gameState = nullptr;
  AudioSource* pops = nullptr;
  AudioSource* ui = nullptr;
  AudioSource* bands[3] = {};
};

// A gated sound is refused only while its source still plays and its gate is closed.
TEST_F(Sounds, GatedSoundsRefusedOnlyWhilePlayingWithTheGateClosed) {
  struct Case {
    const char* name;
    std::function<void(SoundsManager&)> play;
    AudioSource* Sounds::*source;
    int framesToReopen;  // a frame is 16.7 ms; the longest window of each gate has passed
  };
  const Case cases[] = {
      {"PopBalls", [](SoundsManager& s) { s.PopBalls(); }, &Sounds::pops, 2},
      {"PlayBrick", [](SoundsManager& s) { s.PlayBrick(); }, &Sounds::gameState, 2},
      {"PlayBubblesPop", [](SoundsManager& s) { s.PlayBubblesPop(); }, &Sounds::gameState, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource* source = this->*c.source;
    Silence();
    world.rt.Frames(10);
    const std::uint64_t before = source->StartedCount();
    c.play(*sounds);  // silent source: plays, closes the gate
    EXPECT_EQ(source->StartedCount(), before + 1);
    c.play(*sounds);  // same frame: playing and closed
    EXPECT_EQ(source->StartedCount(), before + 1);
    world.rt.Frames(c.framesToReopen);  // the gate reopened; the first sound still plays
    ASSERT_TRUE(source->IsPlaying());
    c.play(*sounds);
    EXPECT_EQ(source->StartedCount(), before + 2);
    source->Stop();  // gate closed again, but the source is silent
    c.play(*sounds);
    EXPECT_EQ(source->StartedCount(), before + 3);
  }
}

TEST_F(Sounds, PopSetsItsClipAndRandomLevels) {
  sounds->PopBalls();
  EXPECT_EQ(pops->Clip(), sounds->spike2PartPuff);
  EXPECT_GE(pops->Volume(), 0.01f);
  EXPECT_LE(pops->Volume(), 0.05f);
  EXPECT_GE(pops->Pitch(), 0.9f);
  EXPECT_LE(pops->Pitch(), 1.5f);
}

TEST_F(Sounds, CupFillPitchRisesWithEveryRequestOfTheLevel) {
  for (int i = 1; i <= 4; ++i) {
    sounds->ScaleCup(10);
    Silence();
  }
  sounds->ScaleCup(10);
  EXPECT_FLOAT_EQ(gameState->Pitch(), 1.25f);
  EXPECT_FLOAT_EQ(gameState->Volume(), 0.05f);

  // Requests while the source plays are counted but not heard.
  sounds->ScaleCup(10);
  sounds->ScaleCup(10);
  EXPECT_EQ(sounds->ScaleCount(), 7);
  EXPECT_FLOAT_EQ(gameState->Pitch(), 1.25f);
  Silence();
  // More requests than the cup's target: past 1.5.
  for (int i = 0; i < 5; ++i) sounds->ScaleCup(10);  // only the first of these plays: the 8th
  EXPECT_FLOAT_EQ(gameState->Pitch(), 1.4f);
  Silence();
  sounds->ScaleCup(10);
  EXPECT_EQ(sounds->ScaleCount(), 13);
  EXPECT_FLOAT_EQ(gameState->Pitch(), 1.65f);
  EXPECT_GT(gameState->Pitch(), 1.5f);
}

TEST_F(Sounds, CupWithoutTargetDoesNotDivideByZero) {
  sounds->ScaleCup(0);
  EXPECT_FLOAT_EQ(gameState->Pitch(), 1.5f);
}

TEST_F(Sounds, SoundOffSilencesEveryOperationAndOnTakesEffectAtOnce) {
  world.Settings().ToggleSound();
  ASSERT_FALSE(SoundsManager::IsSound());
  const std::function<void()> all[] = {
      [&] { sounds->PlayBalls(50.0f); },
      [&] { sounds->PlayBalls(150.0f); },
      [&] { sounds->PlayBalls(400.0f); },
      [&] { sounds->PopBalls(); },
      [&] { sounds->PlayBrick(); },
      [&] { sounds->PlayBubblesPop(); },
      [&] { sounds->PlayBorderDestroy(); },
      [&] { sounds->StartTighten(); },
      [&] { sounds->StopTighten(); },
      [&] { sounds->FailureState(); },
      [&] { sounds->BurstBalls(false); },
      [&] { sounds->BurstBalls(true); },
      [&] { sounds->RipRope(); },
      [&] { sounds->WinState(); },
      [&] { sounds->FailState(); },
      [&] { sounds->ScaleCup(10); },
      [&] { sounds->PlayChestKeyCollect(); },
      [&] { sounds->PlayChestRoomShow(); },
      [&] { sounds->PlayChestRoomAddKeys(); },
      [&] { sounds->PlayOpenChest(); },
  };
  for (const auto& op : all) op();
  EXPECT_EQ(Started(), 0u);
  EXPECT_EQ(sounds->ScaleCount(), 1);  // the cup still counts

  world.Settings().ToggleSound();  // no notice: the next call reads the switch
  sounds->PopBalls();
  EXPECT_EQ(pops->StartedCount(), 1u);
}

TEST_F(Sounds, ClatterBandBySquaredSpeed) {
  struct Case {
    float sqrSpeed;
    int band;
  };
  for (Case c :
       {Case{0.0f, 0}, Case{99.0f, 0}, Case{100.0f, 1}, Case{224.0f, 1}, Case{225.0f, 2}, Case{1e6f, 2}}) {
    SCOPED_TRACE(c.sqrSpeed);
    EXPECT_EQ(BallsSoundManager::BandOf(c.sqrSpeed), c.band);
    for (AudioSource* b : bands) b->Stop();
    std::uint64_t before[3];
    for (int i = 0; i < 3; ++i) before[i] = bands[i]->StartedCount();
    sounds->PlayBalls(c.sqrSpeed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bands[i]->StartedCount() - before[i], i == c.band ? 1u : 0u) << i;
  }
}

TEST_F(Sounds, ClatterBandsHaveTheirVolumesAndGates) {
  EXPECT_FLOAT_EQ(bands[0]->Volume(), 0.4f);
  EXPECT_FLOAT_EQ(bands[1]->Volume(), 0.6f);
  EXPECT_FLOAT_EQ(bands[2]->Volume(), 1.0f);
  // A burst of hits in one frame: one clatter per band.
  for (int i = 0; i < 50; ++i) {
    balls->PlayBallSound(10.0f);
    balls->PlayBallSound(150.0f);
    balls->PlayBallSound(500.0f);
  }
  for (AudioSource* b : bands) {
    EXPECT_EQ(b->StartedCount(), 1u);
    EXPECT_GE(b->Pitch(), 0.9f);
    EXPECT_LE(b->Pitch(), 1.5f);
  }
  world.rt.Frames(4);  // past the longest gate window (50 ms), the clatter still sounds
  balls->PlayBallSound(10.0f);
  EXPECT_EQ(bands[0]->StartedCount(), 2u);
}

TEST_F(Sounds, BurstAndFailureOnlyOverSilenceUnlessForced) {
  sounds->StartTighten();
  ASSERT_TRUE(gameState->IsPlaying());
  sounds->BurstBalls(false);
  sounds->FailureState();
  EXPECT_EQ(gameState->StartedCount(), 1u);  // the rope only
  sounds->BurstBalls(true);
  EXPECT_EQ(gameState->StartedCount(), 2u);
  EXPECT_TRUE(gameState->Loop());  // the rope keeps looping under the burst

  sounds->StopTighten();
  EXPECT_FALSE(gameState->IsPlaying());
  EXPECT_FALSE(gameState->Loop());
  sounds->FailureState();
  EXPECT_EQ(gameState->StartedCount(), 3u);
  EXPECT_FLOAT_EQ(gameState->Volume(), 0.5f);
}

TEST_F(Sounds, RopeLoopsUntilRippedAndStingsCutWhatPlays) {
  sounds->StartTighten();
  EXPECT_EQ(gameState->Clip(), sounds->tightenRope);
  EXPECT_FLOAT_EQ(gameState->Volume(), 0.15f);
  world.rt.Frames(600);
  EXPECT_TRUE(gameState->IsPlaying());
  sounds->RipRope();  // stops the loop, plays the snap once
  EXPECT_FLOAT_EQ(gameState->Volume(), 0.25f);
  world.rt.Frames(19);  // the 0.3 s snap ends after 18 frames
  EXPECT_FALSE(gameState->IsPlaying());

  sounds->PlayBrick();  // leaves a random pitch behind
  sounds->WinState();
  EXPECT_FLOAT_EQ(gameState->Volume(), 0.8f);
  EXPECT_FLOAT_EQ(gameState->Pitch(), 1.0f);
  world.rt.Frames(17);
  EXPECT_TRUE(gameState->IsPlaying());
  world.rt.Frames(2);
  EXPECT_FALSE(gameState->IsPlaying());  // the brick was stopped with the win

  sounds->PlayBorderDestroy();
  EXPECT_EQ(gameState->Clip(), sounds->breakBorder);
  EXPECT_FALSE(gameState->Loop());
  EXPECT_FLOAT_EQ(gameState->Volume(), 0.5f);
}

// Sound on or off must not change play: the sounds draw their random pitches, volumes, clips and
// gate lengths from a generator of their own, so the game's seeded numbers stay the same.
TEST_F(Sounds, SoundsLeaveTheGamesRandomNumbersAlone) {
  const Rng before = Random::Global();
  sounds->PopBalls();
  sounds->PlayBrick();
  Silence();
  sounds->PlayBubblesPop();
  for (float sqrSpeed : {50.0f, 150.0f, 400.0f}) sounds->PlayBalls(sqrSpeed);
  ASSERT_EQ(Started(), 6u);
  Rng expected = before;
  EXPECT_EQ(Random::Global().NextU32(), expected.NextU32());
}

// The rope loop ends with the lasso even when the player switched sound off while it played.
TEST_F(Sounds, TheRopeStopsWhenSoundWasSwitchedOffMeanwhile) {
  sounds->StartTighten();
  ASSERT_TRUE(gameState->IsPlaying());
  world.Settings().ToggleSound();
  sounds->StopTighten();
  EXPECT_FALSE(gameState->IsPlaying());
  EXPECT_FALSE(gameState->Loop());
}

TEST_F(Sounds, ChestRoomSoundsUseTheUiSource) {
  sounds->PlayChestKeyCollect();
  sounds->PlayChestRoomShow();
  sounds->PlayChestRoomAddKeys();
  sounds->PlayOpenChest();
  EXPECT_EQ(ui->StartedCount(), 4u);
  EXPECT_EQ(Started(), 4u);
}

TEST_F(Sounds, DelayWaitRunsTheActionAfterItsTime) {
  int runs = 0;
  sounds->StartRoutine(SoundsManager::SoundDelayWait(0.1f, [&] { ++runs; }));
  sounds->StartRoutine(BallsSoundManager::SoundDelay(0.1f));  // no action: just waits
  world.rt.Frames(5);
  EXPECT_EQ(runs, 0);
  world.rt.Frames(2);
  EXPECT_EQ(runs, 1);
}

// The shipped template wires every source and clip.
TEST(SoundsTemplate, WiresEverySourceAndClip) {
  test::FeedbackWorld world;
  std::string error;
  const Template* t = TemplateLibrary::Load("Sounds/SoundsManager", &error);
  ASSERT_TRUE(t) << error;
  SceneObject* root = Instantiate(world.rt.scene(), *t);
  auto* sounds = root->GetComponent<SoundsManager>();
  ASSERT_TRUE(sounds);
  EXPECT_TRUE(sounds->gameStateAudioSource && sounds->defaultAudioSource && sounds->uiAudioSource);
  for (const AudioClip* c :
       {sounds->tightenRope, sounds->ballsBurst, sounds->spike1PartNegativeSound, sounds->spike1PartRipRope,
        sounds->spike2PartPuff, sounds->win, sounds->fail, sounds->scaleCup, sounds->breakBorder,
        sounds->brickSound, sounds->bubblesPopSound, sounds->chestKeyCollectSound, sounds->chestRoomShow,
        sounds->chestRoomAddKeys, sounds->chestRoomOpenChest})
    EXPECT_TRUE(c && c->Length() > 0.03);
  BallsSoundManager* balls = sounds->ballsSoundManager.Get();
  ASSERT_TRUE(balls && balls->firstAudioSource && balls->secondAudioSource && balls->thirdAudioSource);
  EXPECT_GE(balls->firstClips.size(), 3u);
  EXPECT_GE(balls->secondClips.size(), 3u);
  EXPECT_GE(balls->thirdClips.size(), 3u);
  // The rope loops from lasso creation until it breaks.
  sounds->StartTighten();
  world.rt.Frames(300);
  EXPECT_TRUE(sounds->gameStateAudioSource->IsPlaying());
}

}  // namespace
}  // namespace cf
