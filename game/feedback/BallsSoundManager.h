#pragma once
// The clatter of small balls hitting things, in three speed bands, each with its own audio source
// and clips. Collisions can ask for hundreds of sounds a second; a per-band play gate lets at most
// one clatter per band start inside a 10 to 50 ms window while the band's source is busy.
#include <functional>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/feedback/SoundDelayWait.h"

namespace cf {

class AudioSource;
class AudioClip;
template <class T>
class Fields;

class BallsSoundManager : public Component {
 public:
  static constexpr float MinSoundDelay = 0.01f;  // seconds
  static constexpr float MaxSoundDelay = 0.05f;  // seconds
  // Squared relative speeds (m^2/s^2) where the second and the third band begin.
  static constexpr float SecondBandSqrSpeed = 100.0f;
  static constexpr float ThirdBandSqrSpeed = 225.0f;

  static void Describe(Fields<BallsSoundManager>& f);

  void Awake() override;

  // One clatter for a hit at squared relative speed `sqrSpeed`. Does not check the sound switch
  // (SoundsManager::PlayBalls does).
  void PlayBallSound(float sqrSpeed);
  // The band a hit falls in: 0 below 100, 1 below 225, 2 otherwise.
  static int BandOf(float sqrSpeed);

  static Routine SoundDelay(float time, std::function<void()> action = nullptr);

  // Scene data: one source and one clip set per band, slowest first.
  Ref<AudioSource> firstAudioSource;
  Ref<AudioSource> secondAudioSource;
  Ref<AudioSource> thirdAudioSource;
  std::vector<const AudioClip*> firstClips;
  std::vector<const AudioClip*> secondClips;
  std::vector<const AudioClip*> thirdClips;

 private:
  void PlayBand(AudioSource* source, const std::vector<const AudioClip*>& clips, PlayGate& gate);

  PlayGate _isFirst;
  PlayGate _isSecond;
  PlayGate _isThird;
};

}  // namespace cf
