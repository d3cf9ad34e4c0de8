/*
 * Tracks one main sound and a list of one-shots by clock time, and mirrors them to device voices.
 * Each sound stores a position that is correct as of the shared time _since; Advance moves the
 * positions and _since up to now, and PositionNow adds what has passed since then. Whether
 * something is playing follows from position and clip length, never from the device. Anything that
 * changes pitch or adds a sound must therefore call Advance first.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"

namespace cf {

AudioSource::AudioSource() {
  _shots.reserve(kMaxOneShots);
}

void AudioSource::Describe(Fields<AudioSource>& f) {
  f.Field("clip", &AudioSource::_clip)
      .Field("volume", &AudioSource::_volume)
      .Field("pitch", &AudioSource::_pitch)
      .Field("loop", &AudioSource::_loop)
      .Field("playOnAwake", &AudioSource::_playOnAwake);
}

void AudioSource::OnLoaded() {
  _volume = std::clamp(_volume, 0.0f, 1.0f);
  _pitch = std::clamp(_pitch, 0.0f, kMaxPitch);
}

void AudioSource::OnEnable() {
  if (_playOnAwake) Play();
}

// A disabled or destroyed source falls silent, like a speaker switched off.
void AudioSource::OnDisable() {
  Stop();
}

double AudioSource::Now() {
  return Time::Current()->unscaledTime;
}

// Half a second at pitch 2 moves each position by 1.0 second of clip time.
void AudioSource::Advance() {
  const double now = Now();
  const double step = (now - _since) * static_cast<double>(_pitch);
  if (step > 0.0) {
    if (_mainActive) _main.position += step;
    for (Sound& s : _shots) s.position += step;
  }
  _since = now;
}

double AudioSource::PositionNow(const Sound& s) const {
  return s.position + (Now() - _since) * static_cast<double>(_pitch);
}

bool AudioSource::Sounding(const Sound& s, bool loop) const {
  // Clips without length never sound, looped or not, which also keeps PlaybackTime from taking a
  // remainder by zero.
  if (!s.clip || s.clip->Length() <= 0.0) return false;
  return loop || PositionNow(s) < s.clip->Length();
}

void AudioSource::DropFinishedShots() {
  AudioDevice& device = AudioDevice::Instance();
  for (std::size_t i = 0; i < _shots.size();) {
    if (Sounding(_shots[i], false)) {
      ++i;
      continue;
    }
    device.Stop(_shots[i].voice);
    // The last shot fills the gap and i stays put, so the moved one is checked next. The order of
    // shots is not kept.
    _shots[i] = _shots.back();
    _shots.pop_back();
  }
}

void AudioSource::StopMain() {
  if (!_mainActive) return;
  AudioDevice::Instance().Stop(_main.voice);
  _main = Sound{};
  _mainActive = false;
}

void AudioSource::SetClip(const AudioClip* clip) {
  if (clip == _clip) return;
  StopMain();
  _clip = clip;
}

void AudioSource::SetVolume(float volume) {
  _volume = std::clamp(volume, 0.0f, 1.0f);
  AudioDevice& device = AudioDevice::Instance();
  if (_mainActive) device.SetGain(_main.voice, _volume);
  for (const Sound& s : _shots) device.SetGain(s.voice, _volume * s.volumeScale);
}

void AudioSource::SetPitch(float pitch) {
  // Books the time so far at the old pitch; otherwise the new pitch would apply to it as well.
  Advance();
  _pitch = std::clamp(pitch, 0.0f, kMaxPitch);
  AudioDevice& device = AudioDevice::Instance();
  if (_mainActive) device.SetPitch(_main.voice, _pitch);
  for (const Sound& s : _shots) device.SetPitch(s.voice, _pitch);
}

void AudioSource::SetLoop(bool loop) {
  if (loop == _loop) return;
  Advance();
  // A 2-second clip at position 5 goes back to 1 and plays one more second. Without the wrap, 5
  // would lie past the end and the sound would count as finished.
  if (_mainActive && !loop && _main.clip && _main.clip->Length() > 0.0) {
    // The pass in progress plays to its end.
    _main.position = std::fmod(_main.position, _main.clip->Length());
  }
  _loop = loop;
  if (_mainActive) AudioDevice::Instance().SetLoop(_main.voice, loop);
}

void AudioSource::Play() {
  // Runs before the checks, so Play on a disabled source or with no clip still ends the current
  // main sound.
  StopMain();
  if (!_clip || !IsActiveAndEnabled()) return;
  Advance();
  _main.clip = _clip;
  _main.position = 0.0;
  _main.volumeScale = 1.0f;
  _main.voice = AudioDevice::Instance().Start(*_clip, _volume, _pitch, _loop);
  // Set even if Start gave no voice, so the sound runs its course on the clock.
  _mainActive = true;
  ++_started;
}

void AudioSource::Stop() {
  StopMain();
  AudioDevice& device = AudioDevice::Instance();
  for (Sound& s : _shots) device.Stop(s.voice);
  _shots.clear();
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
  if (!clip || !IsActiveAndEnabled()) return;
  Advance();
  DropFinishedShots();
  if (_shots.size() >= kMaxOneShots) {
    // All shots advance by the same steps, so the furthest position belongs to the one started
    // earliest.
    auto oldest = std::max_element(_shots.begin(), _shots.end(),
                                   [](const Sound& a, const Sound& b) { return a.position < b.position; });
    AudioDevice::Instance().Stop(oldest->voice);
    *oldest = _shots.back();
    _shots.pop_back();
  }
  Sound s;
  s.clip = clip;
  s.volumeScale = std::max(0.0f, volumeScale);
  s.position = 0.0;
  s.voice = AudioDevice::Instance().Start(*clip, _volume * s.volumeScale, _pitch, false);
  _shots.push_back(s);
  ++_started;
}

bool AudioSource::IsPlaying() const {
  // _mainActive stays set after a single pass runs out, so the position has to be checked too.
  if (_mainActive && Sounding(_main, _loop)) return true;
  for (const Sound& s : _shots)
    if (Sounding(s, false)) return true;
  return false;
}

double AudioSource::PlaybackTime() const {
  if (!_mainActive || !_main.clip || !Sounding(_main, _loop)) return 0.0;
  const double p = PositionNow(_main);
  return _loop ? std::fmod(p, _main.clip->Length()) : p;
}

}  // namespace cf
