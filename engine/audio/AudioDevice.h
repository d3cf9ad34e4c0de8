#pragma once
// The owner of the audio output: the OpenAL device and context, the listener, the sample buffers
// of the clips that were played and a fixed pool of voices that audio sources borrow.
//
// The device opens on first use. There is no output when no device opens, when the environment
// asks for silence (SDL_AUDIODRIVER=dummy, as headless runs and tests set it, or CUPFALL_AUDIO=off)
// or after SetOutputEnabled(false); audio sources then keep their playing state on the clock
// alone. They always do: the device only makes the sound heard, it never decides whether a
// source is playing, so game logic behaves the same with and without a device.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cf {

class AudioClip;

class AudioDevice {
 public:
  // Voices a process can play at once; the oldest one-shot gives way when all are busy.
  static constexpr int kMaxVoices = 32;

  struct Voice {
    int index = -1;
    std::uint32_t generation = 0;
    bool IsSet() const { return index >= 0; }
  };

  static AudioDevice& Instance();

  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // True when sound reaches a device (opens it on the first call).
  bool HasOutput();
  // Turning output off closes the device; turning it on lets the next sound open it again.
  void SetOutputEnabled(bool enabled);
  bool OutputEnabled() const { return _enabled; }

  // The listener's gain over every source, 0 to 1.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return _masterVolume; }

  // Voices, used by AudioSource. A stale handle (its voice was taken by a newer sound) is ignored.
  Voice Start(const AudioClip& clip, float gain, float pitch, bool loop);
  void Stop(Voice& voice);
  void SetGain(const Voice& voice, float gain);
  void SetPitch(const Voice& voice, float pitch);
  void SetLoop(const Voice& voice, bool loop);

 private:
  struct Impl;
  bool Open();
  void Close();
  std::unique_ptr<Impl> _impl;
  bool _enabled = true;
  bool _triedOpen = false;
  float _masterVolume = 1.0f;
};

}  // namespace cf
