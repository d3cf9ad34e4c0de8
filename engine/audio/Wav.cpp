/*
 * Turns a WAV held in memory into interleaved 16-bit samples by walking its chunks once, front to
 * back. The format chunk has to come first, because its channel count and bit depth decide how the
 * data chunk is cut into frames. The first data chunk ends the walk, so anything behind it goes
 * unread.
 */
#include "engine/audio/Wav.h"

#include <cstring>

namespace cf {
namespace {

// Assembles the value byte by byte, low byte first, so it works at unaligned offsets and on hosts
// of either byte order.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

bool ReadWav(const unsigned char* data, std::size_t size, WavData& out, std::string& error) {
  // Clears what an earlier load left. After a failure the format fields may already be filled, so
  // use the result only on true.
  out = WavData{};
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  int bits = 0;
  std::size_t pos = 12;
  while (pos + 8 <= size) {
    const unsigned char* chunk = data + pos;
    const std::size_t chunkSize = U32(chunk + 4);
    const std::size_t body = pos + 8;
    // The loop condition guarantees body <= size, so this subtraction cannot wrap, whereas adding
    // a huge chunkSize to body could with a 32-bit size_t.
    if (chunkSize > size - body) {
      error = "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
              "\" runs past the end of the file";
      return false;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        error = "format chunk too short";
        return false;
      }
      const unsigned char* f = data + body;
      std::uint16_t format = U16(f);
      out.channels = U16(f + 2);
      out.sampleRate = static_cast<int>(U32(f + 4));
      const std::uint16_t blockAlign = U16(f + 12);
      bits = U16(f + 14);
      // The real format code is the GUID's first two bytes, at offset 24; 40 bytes are needed for
      // the whole GUID to be present.
      if (format == kFormatExtensible && chunkSize >= 40) format = U16(f + 24);  // sub-format GUID
      if (format != kFormatPcm) {
        error = "compressed or floating-point WAV (format " + std::to_string(format) + "); only PCM is read";
        return false;
      }
      if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples; only 8 and 16 bits are read";
        return false;
      }
      if (out.channels < 1 || out.channels > 2) {
        error = std::to_string(out.channels) + " channels; only mono and stereo are read";
        return false;
      }
      if (out.sampleRate < 8000 || out.sampleRate > 192000) {
        error = "sample rate " + std::to_string(out.sampleRate) + " Hz is out of range";
        return false;
      }
      // 16-bit stereo, for example, needs 2 * 16 / 8 = 4 bytes per frame.
      if (blockAlign != out.channels * bits / 8) {
        error = "block size " + std::to_string(blockAlign) + " does not fit the sample format";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data chunk before the format chunk";
        return false;
      }
      const unsigned char* d = data + body;
      const std::size_t frameBytes =
          static_cast<std::size_t>(out.channels) * static_cast<std::size_t>(bits / 8);
      // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are
      // dropped.
      const std::size_t frames = chunkSize / frameBytes;
      out.samples.resize(frames * static_cast<std::size_t>(out.channels));
      if (bits == 16) {
        for (std::size_t i = 0; i < out.samples.size(); ++i)
          out.samples[i] = static_cast<std::int16_t>(U16(d + 2 * i));
      } else {
        // 8-bit WAV is unsigned with its midpoint at 128.
        for (std::size_t i = 0; i < out.samples.size(); ++i)
          out.samples[i] = static_cast<std::int16_t>((static_cast<int>(d[i]) - 128) * 256);
      }
      return true;
    }
    // Chunks are padded to an even size.
    pos = body + chunkSize + (chunkSize & 1u);
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

}  // namespace cf
