/*
 * Checks that an AudioSource reports what is playing from the frame clock alone, with sound output
 * switched off, so that the results do not depend on a sound device. Clips of known length are
 * started, then a set number of frames is run and IsPlaying is asked shortly before and shortly
 * after the expected end. The second part builds WAV files in memory and feeds them to the reader,
 * both playable and broken ones. The last test follows a clip's path from a template to the
 * component that plays it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/templates/Template.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// A silent clip lasting exactly `seconds` at 1000 frames per second... at the lowest rate a WAV
// may have, 8 kHz, so lengths are exact in frames.
std::unique_ptr<AudioClip> ClipOf(double seconds, const std::string& name = "Test") {
  // The cast cuts off decimals, so adding 0.5 rounds to the nearest frame: 0.37 s gives 2960 even
  // if the product comes out a hair below.
  const auto frames = static_cast<std::size_t>(seconds * 8000.0 + 0.5);
  return std::make_unique<AudioClip>(name, 8000, 1, std::vector<std::int16_t>(frames, 0));
}

// Frames are 1/60 s: 0.5 s is 30 frames.
class HeadlessAudio : public ::testing::Test {
 protected:
  // Output is switched off before the source is created, so no test body runs with a real device
  // in use.
  void SetUp() override {
    AudioDevice::Instance().SetOutputEnabled(false);
    source = rt.scene().CreateObject("Speaker")->AddComponent<AudioSource>();
  }
  test::TestRuntime rt;
  AudioSource* source = nullptr;
  std::unique_ptr<AudioClip> half = ClipOf(0.5);
  std::unique_ptr<AudioClip> quarter = ClipOf(0.25);
};

TEST_F(HeadlessAudio, OneShotPlaysForItsLength) {
  EXPECT_FALSE(source->IsPlaying());
  source->PlayOneShot(half.get());
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(source->Clip(), nullptr);  // a one-shot leaves the clip alone
  rt.Frames(29);
  EXPECT_TRUE(source->IsPlaying());
  // Checked at 29 and 31 frames, on either side of the end at 30, so the rounding of that exact
  // frame does not matter.
  rt.Frames(2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, PitchScalesTheTime) {
  struct Case {
    float pitch;
    int lastPlayingFrame;  // the clip lasts 30 frames at pitch 1
  };
  // At double pitch the 30 frames shrink to 15, checked at 14 and 16; at half pitch they grow to
  // 60, checked at 59 and 61.
  for (Case c : {Case{2.0f, 14}, Case{0.5f, 59}, Case{1.0f, 29}}) {
    SCOPED_TRACE(c.pitch);
    // Clears what the previous round left, so that the cases do not overlap.
    source->Stop();
    source->SetPitch(c.pitch);
    source->PlayOneShot(half.get());
    rt.Frames(c.lastPlayingFrame);
    EXPECT_TRUE(source->IsPlaying());
    rt.Frames(2);
    EXPECT_FALSE(source->IsPlaying());
  }
}

TEST_F(HeadlessAudio, PitchChangeMidwayAppliesToTheRest) {
  source->PlayOneShot(half.get());
  rt.Frames(15);  // half of it heard at pitch 1
  source->SetPitch(2.0f);
  rt.Frames(6);  // 0.25 s of clip time left at double speed is 7.5 frames
  EXPECT_TRUE(source->IsPlaying());
  // 8 frames since the change, just past the 7.5 that were left.
  rt.Frames(2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, LoopPlaysUntilStopped) {
  source->SetClip(quarter.get());
  source->SetLoop(true);
  source->Play();
  // 10 s, or 40 passes of the quarter-second clip.
  rt.Frames(600);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, LoopTurnedOffFinishesTheCurrentPass) {
  source->SetClip(quarter.get());  // 15 frames a pass
  source->SetLoop(true);
  source->Play();
  rt.Frames(20);  // 5 frames into the second pass
  source->SetLoop(false);
  // 29 frames since Play, one short of the end of the second pass at 30.
  rt.Frames(9);
  EXPECT_TRUE(source->IsPlaying());
  rt.Frames(2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, StopSilencesClipAndOneShots) {
  source->SetClip(half.get());
  source->Play();
  source->PlayOneShot(quarter.get());
  source->PlayOneShot(half.get());
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  rt.Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, PlayRestartsAndOneShotsOverlap) {
  source->SetClip(half.get());
  source->Play();
  rt.Frames(20);
  source->Play();  // restarts: 30 more frames
  rt.Frames(25);
  EXPECT_TRUE(source->IsPlaying());
  // Counts from the restart: 25 frames, not 45.
  EXPECT_NEAR(source->PlaybackTime(), 25.0 / 60.0, 1e-9);
  source->PlayOneShot(half.get());  // outlasts the clip
  rt.Frames(10);
  EXPECT_TRUE(source->IsPlaying());
  // 35 frames after the restart the clip is over and its time is back at 0, while the one-shot, 10
  // frames old, keeps the source playing. PlaybackTime thus speaks for the clip and not for
  // one-shots.
  EXPECT_EQ(source->PlaybackTime(), 0.0);
  rt.Frames(21);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, DisablingStopsAndInactiveSourcesStaySilent) {
  source->PlayOneShot(half.get());
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  // Starting a sound on a disabled source does nothing, by either route.
  source->PlayOneShot(half.get());
  source->SetClip(half.get());
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(HeadlessAudio, ManyOneShotsKeepTheNewest) {
  // Starts four more than the limit, so some must give way. The last index is kMaxOneShots + 3,
  // which is odd, and so picks the half-second clip, as long as the limit is even.
  for (std::size_t i = 0; i < AudioSource::kMaxOneShots + 4; ++i) {
    source->PlayOneShot(i % 2 ? half.get() : quarter.get());
    rt.Frames(1);
  }
  // With the frame run inside the loop this makes 29 of the last clip's 30.
  rt.Frames(28);  // the last one-shot (a half-second clip) is still sounding
  EXPECT_TRUE(source->IsPlaying());
  rt.Frames(2);
  EXPECT_FALSE(source->IsPlaying());
}

// The playing state is arithmetic on the deterministic clock: two runs agree frame by frame.
TEST(HeadlessAudioRepeat, SameRunSameStates) {
  AudioDevice::Instance().SetOutputEnabled(false);
  auto run = [] {
    // A new runtime, clip and source for each run, so nothing carries over from the first to the
    // second.
    test::TestRuntime rt;
    auto clip = ClipOf(0.37);
    AudioSource* s = rt.scene().CreateObject("S")->AddComponent<AudioSource>();
    std::string states;
    for (int f = 0; f < 200; ++f) {
      // Pitches range from 0.7 to 1.5. The steps of 23 and 41 frames coincide just at frame 0, so
      // later pitch changes fall at varied points of the clips.
      if (f % 23 == 0) s->SetPitch(0.7f + 0.1f * static_cast<float>(f % 9));
      if (f % 41 == 0) s->PlayOneShot(clip.get());
      states += s->IsPlaying() ? '1' : '0';
      rt.Frames(1);
    }
    return states;
  };
  const std::string first = run();
  // Both states must occur; two runs that were silent throughout would also be equal.
  EXPECT_NE(first.find('1'), std::string::npos);
  EXPECT_NE(first.find('0'), std::string::npos);
  EXPECT_EQ(first, run());
}

// ---- WAV files ----

std::vector<unsigned char> Wav(int channels, int rate, int bits, const std::vector<std::uint8_t>& data,
                               bool extraChunk = false, int format = 1) {
  std::vector<unsigned char> b;
  // Appends four characters, the length of a chunk name.
  auto put = [&](const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(s[i]));
  };
  // Lowest byte first, as WAV requires: 22050 is 0x5622 and is written 22 56 00 00.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
  };
  put("RIFF");
  // The overall size is left at 0; ReadsPcm passes with it, so the reader does not rely on this
  // field.
  u32(0);
  put("WAVE");
  if (extraChunk) {  // odd-sized chunk: padded
    put("LIST");
    // The stated size is 3, but chunks start at even offsets. `put` writes four bytes, and the
    // fourth, the literal's closing zero, serves as the pad. A reader that skips just 3 would miss
    // "fmt ".
    u32(3);
    put("abc");  // three bytes and the pad byte
  }
  put("fmt ");
  u32(16);
  // 1 is PCM and 3 is floating point.
  u16(static_cast<std::uint16_t>(format));
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
  u32(static_cast<std::uint32_t>(rate * channels * bits / 8));
  u16(static_cast<std::uint16_t>(channels * bits / 8));
  u16(static_cast<std::uint16_t>(bits));
  put("data");
  u32(static_cast<std::uint32_t>(data.size()));
  for (std::uint8_t v : data) b.push_back(v);
  return b;
}

TEST(WavReader, ReadsPcm) {
  WavData w;
  std::string err;
  // Samples are low byte first: FF 7F is 0x7FFF, or 32767, and 00 80 is -32768, the two ends of
  // the range. The extra chunk in front must be skipped.
  auto b = Wav(1, 22050, 16, {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80}, true);
  ASSERT_TRUE(ReadWav(b.data(), b.size(), w, err)) << err;
  EXPECT_EQ(w.sampleRate, 22050);
  EXPECT_EQ(w.samples, (std::vector<std::int16_t>{1, 32767, -32768}));

  // 8-bit samples are unsigned with silence at 128, so a byte v becomes (v - 128) * 256: 255 gives
  // 32512 and 0 gives -32768. Four bytes in two channels are two frames.
  b = Wav(2, 8000, 8, {128, 255, 0, 128});
  ASSERT_TRUE(ReadWav(b.data(), b.size(), w, err)) << err;
  EXPECT_EQ(w.Frames(), 2u);
  EXPECT_EQ(w.samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 0}));
}

TEST(WavReader, RefusesWhatItCannotPlay) {
  struct Case {
    std::vector<unsigned char> bytes;
    const char* says;
  };
  auto truncated = Wav(1, 44100, 16, {0, 0, 0, 0});
  // The data chunk still claims 4 bytes, but 2 are left.
  truncated.erase(truncated.end() - 2, truncated.end());
  // Apart from the first, each is a complete file with one thing wrong, so the message can be tied
  // to that cause.
  const Case cases[] = {
      {{'n', 'o', 'p', 'e'}, "not a RIFF/WAVE"},
      {Wav(1, 44100, 16, {0, 0}, false, 3), "only PCM"},
      {Wav(1, 44100, 24, {0, 0, 0}), "24-bit"},
      {Wav(6, 44100, 16, std::vector<std::uint8_t>(12, 0)), "6 channels"},
      {Wav(1, 100, 16, {0, 0}), "sample rate"},
      {truncated, "past the end"},
  };
  for (const Case& c : cases) {
    WavData w;
    std::string err;
    EXPECT_FALSE(ReadWav(c.bytes.data(), c.bytes.size(), w, err)) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

// Templates name clips by resource path; the shipped sounds load, a wrong path fails the load.
TEST(AudioClipField, TemplatesNameClipsByPath) {
  test::TestRuntime rt;
  std::string err;
  const Template* t = TemplateLibrary::LoadFromText(
      "Tests/Speaker", R"({"name": "S", "components": [{"type": "AudioSource", "clip": "Sounds/CupFill",
        "volume": 0.5, "loop": true}]})",
      &err);
  ASSERT_TRUE(t) << err;
  SceneObject* o = Instantiate(rt.scene(), *t);
  AudioSource* s = o->GetComponent<AudioSource>();
  // Fatal, since the lines below dereference both.
  ASSERT_TRUE(s && s->Clip());
  EXPECT_EQ(s->Clip()->Path(), "Sounds/CupFill");
  EXPECT_GT(s->Clip()->Length(), 0.05);
  EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
  EXPECT_TRUE(s->Loop());
  // The path with its extension leads to the same object as the path without, so the clip is
  // shared rather than loaded twice.
  EXPECT_EQ(AudioClip::Load("Sounds/CupFill.wav"), s->Clip());

  EXPECT_FALSE(TemplateLibrary::LoadFromText(
      "Tests/Bad", R"({"name": "S", "components": [{"type": "AudioSource", "clip": "Sounds/NoSuchClip"}]})",
      &err));
  // The message must carry the clip's path, so that the author of the template can see which name
  // is wrong.
  EXPECT_NE(err.find("Sounds/NoSuchClip"), std::string::npos) << err;
}

}  // namespace
}  // namespace cf
