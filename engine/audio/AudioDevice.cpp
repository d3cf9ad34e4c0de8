/*
 * Plays clips through OpenAL on a fixed pool of sources. Start opens the device if needed, uploads
 * the clip's samples once, picks a slot and returns a handle made of slot index and generation.
 * The other voice calls pass that handle through Find, which turns stale ones into no-ops. Close
 * releases the sources, buffers and context, and clears the flag that holds back another attempt
 * to open.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace cf {

struct AudioDevice::Impl {
  struct Slot {
    ALuint source = 0;
    // Goes up whenever the slot is started, stopped or closed, which is what makes earlier handles
    // to it stale.
    std::uint32_t generation = 1;
    std::uint64_t startedAt = 0;  // start order, to find the oldest voice
    bool busy = false;
    bool looping = false;
  };
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::array<Slot, kMaxVoices> slots{};
  int slotCount = 0;
  std::uint64_t startCounter = 0;
  std::unordered_map<const AudioClip*, ALuint> buffers;

  // Gives the slot only while the handle still owns it. If a slot at generation 4 is restarted it
  // moves to 5, and a handle holding 4 gets null.
  Slot* Find(const Voice& v) {
    if (v.index < 0 || v.index >= slotCount) return nullptr;
    Slot& s = slots[static_cast<std::size_t>(v.index)];
    return s.busy && s.generation == v.generation ? &s : nullptr;
  }
  bool Finished(const Slot& s) const {
    ALint state = AL_STOPPED;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
  }
  // Uploads a clip on first use and reuses the buffer afterwards. Entries are keyed by the clip's
  // address, so a clip has to outlive its entry.
  ALuint BufferOf(const AudioClip& clip) {
    if (auto it = buffers.find(&clip); it != buffers.end()) return it->second;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, clip.Samples().data(),
                 static_cast<ALsizei>(clip.Samples().size() * sizeof(std::int16_t)), clip.SampleRate());
    if (alGetError() != AL_NO_ERROR) {
      Log::Warning("Audio: cannot upload \"" + clip.Path() + "\"; it stays silent");
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
    // A failed upload is stored as 0 too, so the warning is logged once and Start returns an unset
    // voice for that clip until Close empties the map.
    buffers.emplace(&clip, buffer);
    return buffer;
  }
};

namespace {
bool SilenceRequested() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) return true;
  const char* audio = std::getenv("CUPFALL_AUDIO");
  return audio && (std::strcmp(audio, "off") == 0 || std::strcmp(audio, "0") == 0);
}
// OpenAL wants a positive pitch; a paused-looking 0 is the closest it can do.
float AlPitch(float pitch) {
  return pitch < 0.001f ? 0.001f : pitch;
}
}  // namespace

AudioDevice& AudioDevice::Instance() {
  static AudioDevice device;
  return device;
}

AudioDevice::AudioDevice() : _impl(std::make_unique<Impl>()) {}

AudioDevice::~AudioDevice() {
  Close();
}

bool AudioDevice::HasOutput() {
  if (_impl->context) return true;
  if (!_enabled || _triedOpen) return false;
  // Set before the attempt, so a failed open is not repeated for every sound; Close resets it.
  _triedOpen = true;
  return Open();
}

bool AudioDevice::Open() {
  if (SilenceRequested()) return false;
  _impl->device = alcOpenDevice(nullptr);
  if (!_impl->device) {
    Log::Info("Audio: no output device; sounds are silent");
    return false;
  }
  _impl->context = alcCreateContext(_impl->device, nullptr);
  if (!_impl->context || !alcMakeContextCurrent(_impl->context)) {
    Log::Warning("Audio: the output device opened but has no context; sounds are silent");
    if (_impl->context) alcDestroyContext(_impl->context);
    alcCloseDevice(_impl->device);
    _impl->context = nullptr;
    _impl->device = nullptr;
    return false;
  }
  // Applies a volume that was set while no context existed.
  alListenerf(AL_GAIN, _masterVolume);
  // A 2D game: every source plays at the listener, unattenuated.
  alDistanceModel(AL_NONE);
  _impl->slotCount = 0;
  for (auto& s : _impl->slots) {
    alGenSources(1, &s.source);
    // An implementation may grant fewer sources than kMaxVoices. The loop ends at the first
    // refusal, and slotCount then bounds the slots in use.
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
    ++_impl->slotCount;
  }
  return true;
}

void AudioDevice::Close() {
  if (!_impl->context) {
    _triedOpen = false;
    return;
  }
  // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a source.
  // The context must stay current until both are gone.
  for (int i = 0; i < _impl->slotCount; ++i) {
    auto& s = _impl->slots[static_cast<std::size_t>(i)];
    alSourceStop(s.source);
    alDeleteSources(1, &s.source);
    // The generation carries over, raised by one, so a handle from before the close cannot match a
    // voice started after reopening.
    s = Impl::Slot{0, s.generation + 1, 0, false, false};
  }
  _impl->slotCount = 0;
  for (auto& [clip, buffer] : _impl->buffers)
    if (buffer) alDeleteBuffers(1, &buffer);
  _impl->buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(_impl->context);
  alcCloseDevice(_impl->device);
  _impl->context = nullptr;
  _impl->device = nullptr;
  _triedOpen = false;
}

void AudioDevice::SetOutputEnabled(bool enabled) {
  _enabled = enabled;
  if (!enabled) Close();
}

void AudioDevice::SetMasterVolume(float volume) {
  _masterVolume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
  if (_impl->context) alListenerf(AL_GAIN, _masterVolume);
}

// Returns an unset voice when there is no output, no source or no buffer; callers can pass it on,
// as Find rejects index -1.
AudioDevice::Voice AudioDevice::Start(const AudioClip& clip, float gain, float pitch, bool loop) {
  if (!HasOutput() || _impl->slotCount == 0) return {};
  const ALuint buffer = _impl->BufferOf(clip);
  if (!buffer) return {};
  // A free voice, else one that finished, else the oldest one-shot, else the oldest of all.
  int pick = -1, oldestShot = -1, oldest = -1;
  for (int i = 0; i < _impl->slotCount && pick < 0; ++i) {
    const Impl::Slot& s = _impl->slots[static_cast<std::size_t>(i)];
    // Only one-shots are asked whether they finished; a looping slot stays taken until it is
    // stopped or displaced.
    if (!s.busy || (!s.looping && _impl->Finished(s))) {
      pick = i;
      break;
    }
    auto older = [&](int other) {
      return other < 0 || s.startedAt < _impl->slots[static_cast<std::size_t>(other)].startedAt;
    };
    if (!s.looping && older(oldestShot)) oldestShot = i;
    if (older(oldest)) oldest = i;
  }
  // With a loop started 1st and one-shots started 2nd and 3rd in a full pool, the 2nd gives way
  // although the loop is older. A loop is displaced only when every slot loops.
  if (pick < 0) pick = oldestShot >= 0 ? oldestShot : oldest;
  Impl::Slot& s = _impl->slots[static_cast<std::size_t>(pick)];
  // The stop has to come first: OpenAL rejects a new AL_BUFFER on a source that is playing or
  // paused.
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(s.source, AL_GAIN, gain);
  alSourcef(s.source, AL_PITCH, AlPitch(pitch));
  alSourcei(s.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(s.source);
  ++s.generation;
  s.busy = true;
  s.looping = loop;
  s.startedAt = ++_impl->startCounter;
  return Voice{pick, s.generation};
}

// Clears the caller's handle even when it was stale, so a second Stop does nothing.
void AudioDevice::Stop(Voice& voice) {
  if (Impl::Slot* s = _impl->Find(voice)) {
    alSourceStop(s->source);
    s->busy = false;
    ++s->generation;
  }
  voice = {};
}

void AudioDevice::SetGain(const Voice& voice, float gain) {
  if (Impl::Slot* s = _impl->Find(voice)) alSourcef(s->source, AL_GAIN, gain);
}

void AudioDevice::SetPitch(const Voice& voice, float pitch) {
  if (Impl::Slot* s = _impl->Find(voice)) alSourcef(s->source, AL_PITCH, AlPitch(pitch));
}

void AudioDevice::SetLoop(const Voice& voice, bool loop) {
  if (Impl::Slot* s = _impl->Find(voice)) {
    alSourcei(s->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Kept in step with the source because Start chooses its victim by this flag.
    s->looping = loop;
  }
}

}  // namespace cf
