#pragma once
// A small reader of RIFF/WAVE files: uncompressed PCM, 8 or 16 bits, mono or stereo (also in the
// extensible header form that some editors write). Everything else is refused with a message that
// says what the file holds, so a bad clip is a clear load error rather than noise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved, 8-bit files widened to 16 bits
  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
};

// Parses a whole file held in memory. False with `error` set (without the file name) on failure.
bool ReadWav(const unsigned char* data, std::size_t size, WavData& out, std::string& error);

}  // namespace cf
