/*
 * Decodes sound clips and keeps them in a process-wide map keyed by path without extension. Load
 * looks in that map first; on a miss it reads the bytes, has FromWav turn them into samples and
 * stores the clip only when both steps succeed. The field codec goes through Load as well, so a
 * path in data and a path in code yield the same pointer.
 */
#include "engine/audio/AudioClip.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/audio/Wav.h"
#include "engine/platform/Resources.h"

namespace cf {
namespace {

std::map<std::string, std::unique_ptr<AudioClip>>& Cache() {
  static std::map<std::string, std::unique_ptr<AudioClip>> cache;
  return cache;
}

// "Sounds/CupFill.wav" and "Sounds/CupFill" are the same clip.
std::string WithoutExtension(const std::string& path) {
  constexpr std::string_view ext = ".wav";
  // The size test is strict, so "a.wav" becomes "a" while a bare ".wav" stays whole and the key is
  // not cut down to nothing.
  if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
    return path.substr(0, path.size() - ext.size());
  return path;
}

}  // namespace

AudioClip::AudioClip(std::string path, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : _path(std::move(path)),
      _sampleRate(sampleRate > 0 ? sampleRate : 44100),
      _channels(channels > 0 ? channels : 1),
      _samples(std::move(samples)) {
  // Integer division leaves an incomplete last frame out: 7 stereo samples count as 3 frames.
  _frames = _samples.size() / static_cast<std::size_t>(_channels);
  _length = static_cast<double>(_frames) / static_cast<double>(_sampleRate);
}

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::string& path,
                                              const std::vector<unsigned char>& bytes, std::string& error) {
  WavData wav;
  if (!ReadWav(bytes.data(), bytes.size(), wav, error)) return nullptr;
  return std::make_unique<AudioClip>(path, wav.sampleRate, wav.channels, std::move(wav.samples));
}

const AudioClip* AudioClip::Load(const std::string& path, std::string* error) {
  const std::string key = WithoutExtension(path);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  std::vector<unsigned char> bytes;
  std::string err;
  if (!Resources::ReadBytes(key, ".wav", bytes, err)) {
    if (error) *error = "sound \"" + key + "\": " + err;
    return nullptr;
  }
  std::unique_ptr<AudioClip> clip = FromWav(key, bytes, err);
  if (!clip) {
    if (error) *error = "sound \"" + key + "\" (" + Resources::FilePath(key, ".wav") + "): " + err;
    return nullptr;
  }
  const AudioClip* result = clip.get();
  // Moving the unique_ptr leaves the clip at its address, so the pointer handed out stays good as
  // the map grows.
  cache.emplace(key, std::move(clip));
  return result;
}

bool FieldCodec<const AudioClip*>::Read(const nlohmann::json& j, const AudioClip*& o, FieldContext& c) {
  if (j.is_null()) {
    o = nullptr;
    return true;
  }
  std::string path;
  if (!codec::ReadString(j, path, c)) return false;
  std::string error;
  const AudioClip* clip = AudioClip::Load(path, &error);
  if (!clip) {
    c.Fail(error);
    return false;
  }
  // Assigned only after a successful load; on failure the field keeps its earlier value.
  o = clip;
  return true;
}

}  // namespace cf
