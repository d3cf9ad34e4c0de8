/*
 * Turns a hit's squared speed into one of three bands and plays a random clip of that band at a
 * random pitch. PlayBallSound picks the band with BandOf and hands PlayBand that band's own
 * source, clips and gate, so a busy band does not hold back the others. Awake sets the volumes,
 * louder for the faster bands.
 */
#include "game/feedback/BallsSoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/templates/Fields.h"
#include "game/feedback/SoundsManager.h"

namespace cf {

void BallsSoundManager::Describe(Fields<BallsSoundManager>& f) {
  f.Field("firstAudioSource", &BallsSoundManager::firstAudioSource)
      .Field("secondAudioSource", &BallsSoundManager::secondAudioSource)
      .Field("thirdAudioSource", &BallsSoundManager::thirdAudioSource)
      .Field("firstClips", &BallsSoundManager::firstClips)
      .Field("secondClips", &BallsSoundManager::secondClips)
      .Field("thirdClips", &BallsSoundManager::thirdClips);
}

void BallsSoundManager::Awake() {
  if (AudioSource* s = firstAudioSource.Get()) s->SetVolume(0.4f);
  if (AudioSource* s = secondAudioSource.Get()) s->SetVolume(0.6f);
  if (AudioSource* s = thirdAudioSource.Get()) s->SetVolume(1.0f);
}

int BallsSoundManager::BandOf(float sqrSpeed) {
  // A hit at 12 m/s arrives as 144 and gives band 1; exactly 225 (15 m/s) already gives band 2.
  if (sqrSpeed < SecondBandSqrSpeed) return 0;
  if (sqrSpeed < ThirdBandSqrSpeed) return 1;
  return 2;
}

void BallsSoundManager::PlayBallSound(float sqrSpeed) {
  switch (BandOf(sqrSpeed)) {
    case 0:
      PlayBand(firstAudioSource.Get(), firstClips, _isFirst);
      break;
    case 1:
      PlayBand(secondAudioSource.Get(), secondClips, _isSecond);
      break;
    default:
      PlayBand(thirdAudioSource.Get(), thirdClips, _isThird);
      break;
  }
}

void BallsSoundManager::PlayBand(AudioSource* source, const std::vector<const AudioClip*>& clips,
                                 PlayGate& gate) {
  if (!source || clips.empty()) return;
  // The gate counts only while the source is playing: a silent source takes the hit even if the
  // gate is still closed.
  if (source->IsPlaying() && !gate.IsOpen()) return;
  source->SetPitch(SoundsManager::SoundRandom().Range(0.9f, 1.5f));
  source->PlayOneShot(
      clips[static_cast<std::size_t>(SoundsManager::SoundRandom().Range(0, static_cast<int>(clips.size())))]);
  // Closed only after a clip has started, so dropped hits do not lengthen the wait.
  gate.Close(SoundsManager::SoundRandom().Range(MinSoundDelay, MaxSoundDelay));
}

Routine BallsSoundManager::SoundDelay(float time, std::function<void()> action) {
  return SoundDelayWait(time, std::move(action));
}

}  // namespace cf
