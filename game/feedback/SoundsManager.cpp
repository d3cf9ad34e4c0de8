/*
 * Plays each game event's clip on one of a few shared audio sources, after checking the player's
 * sound switch. Volume, pitch, clip and loop flag belong to the source and outlive a sound, so the
 * level effects set what they need before playing. Frequent pops and hits pass a PlayGate, some
 * events play only over silence, and others stop the source first. Chest room and button sounds
 * share PlayUi. Ball hits are handed on to BallsSoundManager.
 */
#include "game/feedback/SoundsManager.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/templates/Fields.h"
#include "game/core/GameData.h"
#include "game/feedback/BallsSoundManager.h"

namespace cf {

void SoundsManager::Describe(Fields<SoundsManager>& f) {
  f.Field("ballsSoundManager", &SoundsManager::ballsSoundManager)
      .Field("gameStateAudioSource", &SoundsManager::gameStateAudioSource)
      .Field("defaultAudioSource", &SoundsManager::defaultAudioSource)
      .Field("uiAudioSource", &SoundsManager::uiAudioSource)
      .Field("tightenRope", &SoundsManager::tightenRope)
      .Field("ballsBurst", &SoundsManager::ballsBurst)
      .Field("spike1PartNegativeSound", &SoundsManager::spike1PartNegativeSound)
      .Field("spike1PartRipRope", &SoundsManager::spike1PartRipRope)
      .Field("spike2PartPuff", &SoundsManager::spike2PartPuff)
      .Field("win", &SoundsManager::win)
      .Field("buttonClick", &SoundsManager::buttonClick)
      .Field("fail", &SoundsManager::fail)
      .Field("scaleCup", &SoundsManager::scaleCup)
      .Field("breakBorder", &SoundsManager::breakBorder)
      .Field("brickSound", &SoundsManager::brickSound)
      .Field("bubblesPopSound", &SoundsManager::bubblesPopSound)
      .Field("chestKeyCollectSound", &SoundsManager::chestKeyCollectSound)
      .Field("chestRoomShow", &SoundsManager::chestRoomShow)
      .Field("chestRoomAddKeys", &SoundsManager::chestRoomAddKeys)
      .Field("chestRoomOpenChest", &SoundsManager::chestRoomOpenChest);
}

bool SoundsManager::IsSound() {
  return GameData::Inst().GetSettings().IsSoundOn();
}

Rng& SoundsManager::SoundRandom() {
  // Built on the first call and shared by every caller, so each draw advances the same sequence
  // for all sounds.
  static Rng rng;
  return rng;
}

Routine SoundsManager::SoundDelayWait(float time, std::function<void()> action) {
  // The cf:: qualifier is needed: inside the class the plain name finds this member first, and the
  // call would recurse without end.
  return cf::SoundDelayWait(time, std::move(action));
}

void SoundsManager::PlayBalls(float sqrSpeed) {
  if (!IsSound()) return;
  // The speed stays squared on its way through; without a ball sound manager the hit is silent.
  if (BallsSoundManager* balls = ballsSoundManager.Get()) balls->PlayBallSound(sqrSpeed);
}

void SoundsManager::PopBalls() {
  if (!IsSound()) return;
  AudioSource* s = defaultAudioSource.Get();
  // A silent source plays at once, whatever the gate says. The gate matters only while the source
  // is busy, and then lets a new pop overlap the running one once the deadline has passed.
  if (!s || (s->IsPlaying() && !_isCanPlayPop.IsOpen())) return;
  s->SetClip(spike2PartPuff);
  s->SetVolume(SoundRandom().Range(0.01f, 0.05f));
  s->SetPitch(SoundRandom().Range(0.9f, 1.5f));
  s->PlayOneShot(spike2PartPuff);
  // At 60 frames a second a frame lasts about 0.0167 s, so a 0.012 s gate is open again by the
  // next frame, while a 0.019 s gate holds until the one after.
  _isCanPlayPop.Close(SoundRandom().Range(0.01f, 0.02f));
}

void SoundsManager::PlayBrick() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  // Bricks and bubbles share this source but have separate gates. A brick hit makes the source
  // busy for bubbles without closing the bubble gate.
  if (!s || (s->IsPlaying() && !_isCanPlayBrick.IsOpen())) return;
  s->SetPitch(SoundRandom().Range(0.85f, 1.15f));
  s->SetVolume(SoundRandom().Range(0.08f, 0.12f));
  s->PlayOneShot(brickSound);
  _isCanPlayBrick.Close(SoundRandom().Range(0.01f, 0.02f));
}

void SoundsManager::PlayBubblesPop() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s || (s->IsPlaying() && !_isCanPlayBubbles.IsOpen())) return;
  s->SetPitch(SoundRandom().Range(0.9f, 1.1f));
  s->SetVolume(SoundRandom().Range(0.05f, 0.1f));
  s->PlayOneShot(bubblesPopSound);
  // This gate stays closed longer than the pop and brick gates, so bubble sounds overlap less
  // densely: 0.05 s is about three frames at 60 frames a second.
  _isCanPlayBubbles.Close(SoundRandom().Range(0.04f, 0.06f));
}

// The operations below play at pitch 1; the gated ones above leave their random pitch on the
// shared source, so each one sets it back.

void SoundsManager::PlayBorderDestroy() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s) return;
  s->SetVolume(0.5f);
  s->SetPitch(1.0f);
  s->SetClip(breakBorder);
  // StartTighten turns looping on for this same source; left on, it would make the border sound
  // repeat.
  s->SetLoop(false);
  s->Play();
}

void SoundsManager::StartTighten() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s) return;
  s->SetVolume(0.15f);
  s->SetPitch(1.0f);
  s->SetClip(tightenRope);
  // The rope sound has to last as long as the lasso, so it loops until the source is stopped or
  // given another clip.
  s->SetLoop(true);
  s->Play();
}

void SoundsManager::StopTighten() {
  // Stopping plays nothing: the rope loop must end even when sound was switched off meanwhile.
  AudioSource* s = gameStateAudioSource.Get();
  if (!s) return;
  s->SetLoop(false);
  s->Stop();
}

void SoundsManager::RipRope() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s) return;
  // Ends the rope loop first, so the rip is not mixed with it.
  s->Stop();
  s->SetVolume(0.25f);
  s->SetPitch(1.0f);
  s->PlayOneShot(spike1PartRipRope);
}

void SoundsManager::FailureState() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  // Anything still playing on the shared source suppresses this sound, the rope loop included, so
  // the loop has to be stopped before this call for the sound to be heard.
  if (!s || s->IsPlaying()) return;
  s->SetVolume(0.5f);
  s->SetPitch(1.0f);
  s->PlayOneShot(spike1PartNegativeSound);
}

void SoundsManager::BurstBalls(bool alwaysPlay) {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s || (!alwaysPlay && s->IsPlaying())) return;
  s->SetVolume(0.4f);
  s->SetPitch(1.0f);
  s->PlayOneShot(ballsBurst);
}

void SoundsManager::ScaleCup(int maxCount) {
  // Counted before the early returns, so the pitch follows the number of calls even when sound is
  // off or the source is busy.
  ++_scaleCount;
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s || s->IsPlaying()) return;
  s->SetVolume(0.05f);
  // A cup without a target (0) would divide by zero; it counts as a target of one.
  const float target = static_cast<float>(std::max(1, maxCount));
  // With a target of 20, the fifth call gives 1 + 0.5 * 5 / 20 = 1.125 and the twentieth gives
  // 1.5. The pitch is not capped, so calls beyond the target raise it further.
  s->SetPitch(1.0f + 0.5f * static_cast<float>(_scaleCount) / target);
  s->PlayOneShot(scaleCup);
}

void SoundsManager::WinState() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s) return;
  s->SetVolume(0.8f);
  // The win sting replaces whatever the source is playing; FailState does the same.
  s->Stop();
  s->SetPitch(1.0f);
  s->PlayOneShot(win);
}

void SoundsManager::FailState() {
  if (!IsSound()) return;
  AudioSource* s = gameStateAudioSource.Get();
  if (!s) return;
  s->SetVolume(0.5f);
  s->Stop();
  s->SetPitch(1.0f);
  s->PlayOneShot(fail);
}

// Sets neither pitch nor volume and does not test for a playing sound, so clips use the UI
// source's own settings and quick presses are not refused.
void SoundsManager::PlayUi(const AudioClip* clip) {
  if (!IsSound()) return;
  if (AudioSource* s = uiAudioSource.Get()) s->PlayOneShot(clip);
}

void SoundsManager::PlayChestKeyCollect() {
  PlayUi(chestKeyCollectSound);
}
void SoundsManager::PlayChestRoomShow() {
  PlayUi(chestRoomShow);
}
void SoundsManager::PlayChestRoomAddKeys() {
  PlayUi(chestRoomAddKeys);
}
void SoundsManager::PlayOpenChest() {
  PlayUi(chestRoomOpenChest);
}

void SoundsManager::PlayButtonClick() {
  PlayUi(buttonClick);
}

}  // namespace cf
