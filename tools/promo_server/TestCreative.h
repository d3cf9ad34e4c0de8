#pragma once
// A small promotion clip of our own, encoded with FFmpeg's libraries (MPEG-4 part 2 in an MP4
// file), so that tests and the local promotion server never need a downloaded video.
#include <string>

namespace cf::promo {

struct CreativeLook {
  int width = 320;
  int height = 180;
  int frames = 48;
  int fps = 24;
  // Background hue in degrees; each creative id gets its own so a rotation is visible.
  float hue = 200.0f;
};

// Writes the clip to `file`. False with `error` set on failure.
bool WriteTestCreative(const std::string& file, const CreativeLook& look, std::string* error);
// The clip's bytes (written to a temporary file and read back). Empty with `error` on failure.
std::string TestCreativeBytes(const CreativeLook& look, std::string* error);

}  // namespace cf::promo
