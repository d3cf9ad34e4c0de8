#pragma once
// The level's sound effects: one operation per game event, played on three audio sources (game
// events and stings, ball pops, chest room). Every operation asks the player's sound switch first
// and returns silently when sound is off. Busy sounds are thinned out by play gates.
#include <functional>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/core/CupFeedback.h"
#include "game/feedback/SoundDelayWait.h"

namespace cf {

class AudioSource;
class AudioClip;
class Rng;
class BallsSoundManager;
template <class T>
class Fields;

class SoundsManager : public Component, public CupSounds {
 public:
  static void Describe(Fields<SoundsManager>& f);

  // The sound switch of the stored player settings, read on every call: a switch flipped in the
  // settings panel takes effect on the next sound without any notice.
  static bool IsSound();
  // The generator behind every random pitch, volume, clip and gate length of the sounds. It is
  // not the game's seeded one: whether sound is on must never shift the numbers that play draws
  // (ball spawns, bursts), or the same strokes would play out differently with sound off.
  static Rng& SoundRandom();
  // Waits `time` seconds, then runs `action`; see SoundDelayWait.h.
  static Routine SoundDelayWait(float time, std::function<void()> action = nullptr);

  // A small ball hit something at squared relative speed `sqrSpeed`.
  void PlayBalls(float sqrSpeed);
  // A small ball popped, or a subtraction gate removed one.
  void PopBalls();
  // A small ball hit a brick.
  void PlayBrick();
  // A bubble ball was hit.
  void PlayBubblesPop();
  // A saw cut a drawn border.
  void PlayBorderDestroy();
  // The lasso rope: loops from lasso creation until it breaks or fails.
  void StartTighten();
  void StopTighten();
  // The lasso failed without breaking, or a big ball shows its failure state.
  void FailureState();
  // A big ball popped (alwaysPlay false: only over silence) or an inactive one exploded (true).
  void BurstBalls(bool alwaysPlay);
  // The lasso broke.
  void RipRope();
  void WinState() override;
  void FailState();
  // The finish cup's fill grew; `maxCount` is the cup's ball target. The pitch rises with every
  // call of the level, counted even when nothing plays.
  void ScaleCup(int maxCount) override;
  void PlayChestKeyCollect();
  void PlayChestRoomShow();
  void PlayChestRoomAddKeys();
  void PlayOpenChest();
  // A button of the UI was pressed.
  void PlayButtonClick();

  int ScaleCount() const { return _scaleCount; }

  // Scene data.
  Ref<BallsSoundManager> ballsSoundManager;
  Ref<AudioSource> gameStateAudioSource;  // game events, the rope loop, win and fail stings
  Ref<AudioSource> defaultAudioSource;    // ball pops
  Ref<AudioSource> uiAudioSource;         // chest room
  const AudioClip* tightenRope = nullptr;
  const AudioClip* ballsBurst = nullptr;
  const AudioClip* spike1PartNegativeSound = nullptr;
  const AudioClip* spike1PartRipRope = nullptr;
  const AudioClip* spike2PartPuff = nullptr;
  const AudioClip* win = nullptr;
  const AudioClip* fail = nullptr;
  const AudioClip* scaleCup = nullptr;
  const AudioClip* breakBorder = nullptr;
  const AudioClip* brickSound = nullptr;
  const AudioClip* bubblesPopSound = nullptr;
  const AudioClip* chestKeyCollectSound = nullptr;
  const AudioClip* chestRoomShow = nullptr;
  const AudioClip* chestRoomAddKeys = nullptr;
  const AudioClip* chestRoomOpenChest = nullptr;
  const AudioClip* buttonClick = nullptr;

 private:
  void PlayUi(const AudioClip* clip);

  PlayGate _isCanPlayPop;
  PlayGate _isCanPlayBrick;
  PlayGate _isCanPlayBubbles;
  int _scaleCount = 0;
};

}  // namespace cf
