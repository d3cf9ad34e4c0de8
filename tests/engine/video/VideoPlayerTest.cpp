/*
 * Checks the video decoder and the player component against a clip generated on the spot, so no
 * recorded media is needed. The suite writes the clip once before its first case and deletes it
 * after the last; the cases share that file and must not change it. The decoder cases read
 * pictures directly and judge their order, times and orientation, then feed in damaged copies. The
 * player cases attach the component to a scene object, start it with Play and move its time by
 * hand with Advance.
 */
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"
#include "support/TestRuntime.h"
#include "tools/promo_server/TestCreative.h"

namespace cf {
namespace {

// One clip for the whole suite: 48 pictures of 320 x 180 at 24 per second.
class VideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(promo::WriteTestCreative(Clip(), promo::CreativeLook{}, &error)) << error;
  }
  static void TearDownTestSuite() { std::remove(Clip().c_str()); }
  // CTest runs every case as its own process, in parallel: each process has its own files.
  static std::string Unique(const std::string& name) {
    return ::testing::TempDir() + "cupfall_video_" + std::to_string(getpid()) + "_" + name;
  }
  static std::string Clip() { return Unique("clip.mp4"); }
  static std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = Unique(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(VideoTest, DecoderGivesEveryPictureUprightInOrder) {
  VideoDecoder d;
  std::string error;
  ASSERT_TRUE(d.Open(Clip(), &error)) << error;
  EXPECT_EQ(d.Width(), 320);
  EXPECT_EQ(d.Height(), 180);
  std::vector<std::uint8_t> rgba;
  double t = 0, last = -1;
  int frames = 0;
  while (d.NextFrame(rgba, t, &error)) {
    EXPECT_GT(t, last);
    last = t;
    if (frames == 0) {
      // The first picture's white stripe runs along its top edge: the last rows of the texture.
      auto at = [&](int x, int y) {
        // Four bytes per pixel, rows of 320: at(4, 176) is byte (176 * 320 + 4) * 4 = 225296, in
        // the fourth row from the end of the 180.
        return &rgba[(static_cast<std::size_t>(y) * 320 + static_cast<std::size_t>(x)) * 4];
      };
      EXPECT_GT(at(4, 176)[2], 220);
      EXPECT_GT(at(4, 176)[0], 220);
      EXPECT_LT(at(160, 2)[2], 120);  // the cup's yellow at the bottom has little blue
    }
    ++frames;
  }
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(frames, 48);
  // The first picture is at time 0, so the 48th starts at 47 / 24, about 1.958 s, not at 2 s.
  EXPECT_NEAR(last, 47.0 / 24.0, 1e-6);
  ASSERT_TRUE(d.Rewind(&error)) << error;
  ASSERT_TRUE(d.NextFrame(rgba, t, &error));
  EXPECT_EQ(t, 0.0);
}

TEST_F(VideoTest, BrokenFilesAreErrorsNotCrashes) {
  std::ifstream in(Clip(), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 1000u);
  std::string flipped = good;
  // The first third stays whole, so the damage begins well inside the file and not in its opening
  // bytes.
  for (std::size_t i = good.size() / 3; i < good.size(); i += 7)
    flipped[i] = static_cast<char>(flipped[i] ^ 0x5a);
  const std::string files[] = {
      Unique("no_such_clip.mp4"),
      WriteFile("empty.mp4", ""),
      WriteFile("text.mp4", "<html>not a video</html>"),
      WriteFile("half.mp4", good.substr(0, good.size() / 2)),
      WriteFile("flipped.mp4", flipped),
  };
  for (const std::string& file : files) {
    VideoDecoder d;
    std::string error;
    // Either outcome is accepted: a refusal must carry a message, while a file that opens must
    // stop giving pictures. The clip has 48, so reaching 1000 means that decoding would not end.
    if (!d.Open(file, &error)) {
      EXPECT_FALSE(error.empty()) << file;
      continue;
    }
    std::vector<std::uint8_t> rgba;
    double t = 0;
    int frames = 0;
    while (d.NextFrame(rgba, t, &error) && frames < 1000) ++frames;
    EXPECT_LT(frames, 1000) << file;
  }
}

TEST_F(VideoTest, PlayerShowsPicturesOnItsImageAndLoops) {
  test::TestRuntime rt;
  SceneObject* box = rt.scene().CreateObject("Box");
  box->AddComponent<RectTransform>();
  Image* image = box->AddComponent<Image>();
  VideoPlayer* player = box->AddComponent<VideoPlayer>();
  player->url = Clip();
  player->Play();
  ASSERT_TRUE(player->IsPlaying());
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->texture, player->GetTexture());
  EXPECT_EQ(player->GetTexture()->Width(), 320);

  const auto version = player->GetTexture()->Version();
  // At 24 pictures per second, 0.5 s falls on picture 12.
  player->Advance(0.5);
  EXPECT_GT(player->GetTexture()->Version(), version);
  EXPECT_NEAR(player->FramesDecoded(), 14, 1);  // pictures 0..12 shown, 13 decoded ahead
  player->Advance(3.0);                         // past the 2 s end: starts over
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_LT(player->Time(), 2.0);

  // The position is below 2 s here, so 5 s more passes the end from wherever the loop left it, and
  // playback has to stop.
  player->isLooping = false;
  player->Advance(5.0);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(VideoTest, PlayerReportsAFileItCannotPlay) {
  test::TestRuntime rt;
  SceneObject* box = rt.scene().CreateObject("Box");
  VideoPlayer* player = box->AddComponent<VideoPlayer>();
  std::string reported;
  // Subscribed before Play, because the failure is expected during that call: no frame runs before
  // the checks.
  auto sub = player->errorReceived.Subscribe([&](VideoPlayer&, const std::string& m) { reported = m; });
  LogCapture log;
  player->url = WriteFile("junk.mp4", std::string(5000, '\x42'));
  player->Play();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FALSE(reported.empty());
  EXPECT_TRUE(log.Contains("[VideoPlayer]", LogLevel::Error));
}

}  // namespace
}  // namespace cf
