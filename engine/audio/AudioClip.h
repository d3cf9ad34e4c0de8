#pragma once
// Sound clips: decoded sample data loaded from WAV files by resource path ("Sounds/CupFill" is
// data/Sounds/CupFill.wav). Loaded clips are cached for the life of the process and never change,
// so components hold plain `const AudioClip*` fields; templates name them by resource path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/templates/Fields.h"

namespace cf {

class AudioClip {
 public:
  // Builds a clip from interleaved 16-bit samples (tests and generated sounds).
  AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples);

  const std::string& Path() const { return _path; }
  int SampleRate() const { return _sampleRate; }
  int Channels() const { return _channels; }
  std::size_t Frames() const { return _frames; }
  // Duration at pitch 1, in seconds.
  double Length() const { return _length; }
  const std::vector<std::int16_t>& Samples() const { return _samples; }

  // Decodes WAV file contents; null with `error` set on failure.
  static std::unique_ptr<AudioClip> FromWav(const std::string& path, const std::vector<unsigned char>& bytes,
                                            std::string& error);

  // Loads "Sounds/X" (the ".wav" extension is added) once and keeps it. Null with a message in
  // `error` naming the file when it is missing or not a readable WAV; the failure is not cached,
  // so a fixed file loads on the next call.
  static const AudioClip* Load(const std::string& path, std::string* error = nullptr);

 private:
  std::string _path;
  int _sampleRate;
  int _channels;
  std::size_t _frames;
  double _length;
  std::vector<std::int16_t> _samples;
};

// A clip field is its resource path in data; null clears it. An unknown or unreadable clip fails
// the load with the reason.
template <>
struct FieldCodec<const AudioClip*> {
  static bool Read(const nlohmann::json& j, const AudioClip*& o, FieldContext& c);
  static std::string Type() { return "path to a sound"; }
};

}  // namespace cf
