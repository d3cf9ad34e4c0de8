#pragma once
// An audio source: plays its clip (Play, Stop, looping) and any number of one-shot clips over it
// (PlayOneShot), at its volume and pitch.
//
// Whether the source is playing is kept on the runtime's unscaled clock from each clip's length
// and the pitch, with or without an audio device, so logic that asks IsPlaying() behaves the same
// headless; with the deterministic clock it repeats exactly. The device, when there is one, only
// makes the sound heard.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace cf {

class AudioClip;
template <class T>
class Fields;

class AudioSource : public Component {
 public:
  // One-shots that may overlap on one source; a new one replaces the oldest beyond that.
  static constexpr std::size_t kMaxOneShots = 16;
  static constexpr float kMaxPitch = 3.0f;

  AudioSource();
  static void Describe(Fields<AudioSource>& f);

  void OnLoaded() override;
  void OnEnable() override;
  void OnDisable() override;

  const AudioClip* Clip() const { return _clip; }
  // Changing the clip stops what Play started (one-shots go on).
  void SetClip(const AudioClip* clip);
  float Volume() const { return _volume; }
  // 0 to 1; applies to every sound of the source, one-shots included.
  void SetVolume(float volume);
  float Pitch() const { return _pitch; }
  // Playback speed, 0 to 3 (1 is normal; 2 plays an octave up in half the time). Applies to every
  // sound of the source, from now on.
  void SetPitch(float pitch);
  bool Loop() const { return _loop; }
  // Turning looping off lets the clip play to the end of its current pass.
  void SetLoop(bool loop);
  bool PlayOnAwake() const { return _playOnAwake; }

  // Plays the clip from its start (restarting it if it was playing).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Plays `clip` once over whatever plays, at volume × `volumeScale`, without changing Clip().
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
  // True while the clip or any one-shot is still sounding.
  bool IsPlaying() const;
  // Seconds into the clip started by Play (0 when stopped), on the clip's own time.
  double PlaybackTime() const;
  // Sounds started since creation (Play and PlayOneShot), for tests and debug views.
  std::uint64_t StartedCount() const { return _started; }

 private:
  struct Sound {
    const AudioClip* clip = nullptr;
    float volumeScale = 1.0f;
    double position = 0.0;  // seconds into the clip at _since
    AudioDevice::Voice voice;
  };
  static double Now();
  // Moves every position to the current time, so a pitch or loop change starts from here.
  void Advance();
  double PositionNow(const Sound& s) const;
  bool Sounding(const Sound& s, bool loop) const;
  void DropFinishedShots();
  void StopMain();

  const AudioClip* _clip = nullptr;
  float _volume = 1.0f;
  float _pitch = 1.0f;
  bool _loop = false;
  bool _playOnAwake = false;

  Sound _main;
  bool _mainActive = false;
  std::vector<Sound> _shots;  // reserved to kMaxOneShots: playing allocates nothing
  double _since = 0.0;
  std::uint64_t _started = 0;
};

}  // namespace cf
