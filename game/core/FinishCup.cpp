/*
 * Drives how the goal cup looks and reacts as balls land in it, and how it ends a level. While the
 * state is Active, the cup takes new counts, pumps, fills up and smiles; SetZeroCounterAndFadeIn
 * or ShowFailState then ends that phase, and whichever comes first blocks the other.
 * SetBallsToWinAmount and SetCounter supply the numbers from which Pump takes its speed, so a
 * count has to be set before the pump that should reflect it. Blinking and eye movement run on
 * their own from Start until the cup is destroyed.
 */
#include "game/core/FinishCup.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/CollisionDetector.h"
#include "game/core/CupFeedback.h"
#include "game/core/FinishCupCounterText.h"
#include "game/core/GameManager.h"

namespace cf {
namespace {

constexpr float kBlinkSeconds = 0.2f;
constexpr float kBlinkPauseMin = 2.0f, kBlinkPauseMax = 4.0f;
constexpr float kEyeBounceStepSeconds = 0.25f;
constexpr float kEyeBouncePauseMin = 0.5f, kEyeBouncePauseMax = 1.0f;
// Pump speed factor: 0.7 for an empty cup down to 0.5 for a full one.
constexpr float kPumpSlowest = 0.7f, kPumpSpeedUp = 0.2f;
// The fail flash takes three of these steps and one of double length: 5 * 0.175 = 0.875 seconds.
constexpr float kFlashStep = 0.175f;
const Color kFlashColor(1.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

void FinishCup::Describe(Fields<FinishCup>& f) {
  f.Field("collisionDetector", &FinishCup::collisionDetector)
      .Field("cupRendererHolder", &FinishCup::cupRendererHolder)
      .Field("cupRenderer", &FinishCup::cupRenderer)
      .Field("skinnedMeshRenderer", &FinishCup::skinnedMeshRenderer)
      .Field("ballsCounterText", &FinishCup::ballsCounterText);
}

// The static is initialised on the first call, so the name is looked up once and shared by all
// cups.
int FinishCup::ShaderPropFillAmount() {
  static const int id = Shader::PropertyToID(FillAmountName);
  return id;
}

void FinishCup::Start() {
  FindFinalParticles();
  StartIdleAnimation();
}

void FinishCup::OnDestroy() {
  StopIdleAnimation();
  _pumpTween.Kill();
  _celebration.Kill();
}

// Without a game manager the sounds and haptics stay unset, which is why each use below checks
// them first.
void FinishCup::Init() {
  if (GameManager* gm = GameManager::Instance()) {
    _sounds = gm->GetCupSounds();
    _haptics = gm->GetCupHaptics();
  }
  FindFinalParticles();
}

// The stars hang under the cup's parent, not under the cup itself. Both Init and Start call this,
// so whichever runs first does the search, and a later call returns at once when the stars were
// found.
void FinishCup::FindFinalParticles() {
  if (_finalParticles) return;
  Transform* parent = GetTransform().Parent();
  if (!parent) return;
  if (Transform* t = parent->Find("FinalParticles/StarParticles"))
    _finalParticles = t->GetObject()->GetComponent<ParticleSystem>();
}

void FinishCup::SetTriggerListener(std::function<void(Collider2D*)> listener) {
  if (CollisionDetectorOnlyEnter* d = collisionDetector.Get()) d->SetTriggerListener(std::move(listener));
}

void FinishCup::SetBallsToWinAmount(int amount) {
  _finishBallsCount = amount;
  // Until a ball lands the counter has shown nothing, so the cup still misses the whole amount.
  if (!_isFirstBall) _ballsLeftToWin = amount;
}

// The count and the haptic apply to each call, but the floating number is limited to one per
// BlockSeconds. If Spawn fails, the block is not set and the next ball tries again.
void FinishCup::SetCounter(int ballsLeftToWin) {
  if (_state != State::Active) return;
  _ballsLeftToWin = ballsLeftToWin;
  if (CupHaptics* haptic = _haptics.Get()) haptic->MakeBallInCup();
  _isFirstBall = true;
  if (!_canCreateCounter || !ballsCounterText.IsSet()) return;
  if (!FinishCupCounterText::Spawn(ballsCounterText, &GetTransform(), ballsLeftToWin)) return;
  _canCreateCounter = false;
  ActionDelayWait(FinishCupCounterText::BlockSeconds, [this] { _canCreateCounter = true; });
}

// A pump in progress is left to finish, so a stream of balls does not keep restarting it.
void FinishCup::Pump() {
  if (_pumpTween.IsActive() || _state != State::Active) return;
  SceneObject* holder = cupRendererHolder.Get();
  if (!holder) return;
  float filled = 0.0f;
  if (_finishBallsCount > 0)
    filled = std::clamp(
        static_cast<float>(_finishBallsCount - _ballsLeftToWin) / static_cast<float>(_finishBallsCount), 0.0f,
        1.0f);
  // With a target of 20 and 5 balls left, filled is 0.75 and x is 0.7 - 0.2 * 0.75 = 0.55, so the
  // three steps last 0.4 * 0.55 = 0.22 seconds. A target of zero counts as an empty cup, and
  // surplus balls are clamped to a full one.
  const float x = kPumpSlowest - kPumpSpeedUp * filled;
  Transform& t = holder->GetTransform();
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Scale(t, Vec3(1.1f, 0.95f, 1.0f), 0.1f * x))
      .Append(Tweens::Scale(t, Vec3(0.95f, 1.05f, 1.0f), 0.2f * x))
      .Append(Tweens::Scale(t, Vec3(1.0f), 0.1f * x));
  s.SetLink(this);
  _pumpTween = s;
}

// The sound comes before the state check, so balls landing after the cup has finished or failed
// are still heard, while the fill and the smile stay as they were. A fill of 0 resets the look
// silently.
void FinishCup::UpdateCupFill(float fill) {
  if (fill > 0.0f)
    if (CupSounds* sounds = _sounds.Get()) sounds->ScaleCup(_finishBallsCount);
  if (_state != State::Active) return;
  if (MeshRenderer* r = cupRenderer.Get())
    if (Material* m = r->GetMaterial()) m->SetFloat(ShaderPropFillAmount(), fill);
  // Blend shape weights run from 0 to 100 here, so a fill of 0.5 gives a weight of 50.
  SetBlendShapeWeight(HappyIndex, fill * 100.0f);
}

void FinishCup::SetZeroCounterAndFadeIn() {
  if (_state != State::Active) return;
  // Set before the holder is looked up, so a cup without a holder still counts as finished.
  _state = State::Finished;
  // Stopped before the scale is read, since the pump and the celebration would otherwise both
  // drive the holder's scale.
  if (_pumpTween.IsActive()) _pumpTween.Kill();
  SceneObject* holder = cupRendererHolder.Get();
  if (!holder) return;
  Transform& t = holder->GetTransform();
  const Vec3 s0 = t.LocalScale();
  const float y0 = t.LocalPosition().y;

  // The callbacks run later, when the cup may be gone, so they hold a Ref and resolve it each
  // time.
  Ref<FinishCup> self(this);
  Sequence s = Tweens::NewSequence();
  // The squash and shake end at 0.4 s and the stretch at 0.5 s, which is when the stars, haptic
  // and win sound go off. The inserted hop rises from 0.4 to 0.6 s and lands at 0.75 s, slightly
  // after the scale is back to 1.
  s.Append(Tweens::Scale(t, Vec3(1.05f * s0.x, 0.9f * s0.y, 0.6f * s0.z), 0.4f))
      .Join(Tweens::ShakePosition(t, 0.4f, 0.3f, 10, 90.0f, true))
      .Append(Tweens::Scale(t, Vec3(0.8f * s0.x, 1.3f * s0.y, 0.6f * s0.z), 0.1f))
      .AppendCallback([self] {
        FinishCup* cup = self.Get();
        if (!cup) return;
        if (ParticleSystem* stars = cup->_finalParticles.Get()) {
          stars->GetObject()->SetActive(true);
          stars->Play();
        }
        if (CupHaptics* haptic = cup->_haptics.Get()) haptic->SetFinishCup();
        if (CupSounds* sounds = cup->_sounds.Get()) sounds->WinState();
      })
      .Append(Tweens::Scale(t, Vec3(1.0f), 0.2f))
      .Insert(0.4f, Tweens::LocalMoveY(t, y0 + 1.0f, 0.2f).SetEase(Ease::OutCirc))
      .Insert(0.6f, Tweens::LocalMoveY(t, y0, 0.15f).SetEase(Ease::InCirc));
  // Then it keeps breathing, pleased with itself.
  s.OnComplete([self] {
    FinishCup* cup = self.Get();
    SceneObject* h = cup ? cup->cupRendererHolder.Get() : nullptr;
    if (!h) return;
    Sequence breathe = Tweens::NewSequence();
    breathe.Append(Tweens::Scale(h->GetTransform(), Vec3(1.035f, 0.97f, 1.0f), 1.0f).SetEase(Ease::InCirc))
        .Append(Tweens::Scale(h->GetTransform(), Vec3(1.0f), 1.0f).SetEase(Ease::OutCirc));
    // Each two-second cycle ends at the scale of 1 it started from, so restarting it shows no
    // jump.
    breathe.SetLoops(-1, LoopType::Restart).SetLink(cup);
    // Takes the place of the finished sequence, so OnDestroy kills the endless breathing.
    cup->_celebration = breathe;
  });
  s.SetLink(this);
  _celebration = s;
}

void FinishCup::ShowFailState() {
  if (_state != State::Active) return;
  _state = State::Failed;
  MeshRenderer* r = cupRenderer.Get();
  Material* m = r ? r->GetMaterial() : nullptr;
  if (!m) return;
  static const int lightColor = Shader::PropertyToID(LightColorName);
  // Read before the flash begins, because the second and fourth steps return to this colour.
  const Color original = m->GetColor(lightColor);
  Ref<MeshRenderer> target(r);
  auto colorTo = [target](Color to, float duration) {
    return Tweens::To(
               [target] {
                 MeshRenderer* mr = target.Get();
                 return mr ? mr->GetMaterial()->GetColor(lightColor) : Color::White();
               },
               [target](Color c) {
                 if (MeshRenderer* mr = target.Get()) mr->GetMaterial()->SetColor(lightColor, c);
               },
               to, duration)
        .SetEase(Ease::Linear)
        .SetLink(target.Get());
  };
  Sequence s = Tweens::NewSequence();
  s.Append(colorTo(kFlashColor, kFlashStep))
      .Append(colorTo(original, kFlashStep))
      .Append(colorTo(kFlashColor, kFlashStep))
      .Append(colorTo(original, 2.0f * kFlashStep).SetEase(Ease::OutCirc));
  s.SetLink(this);
}

void FinishCup::LookOnBalls(Vec2 direction) {
  ShowGaze(direction, 100.0f, 100.0f);
}

// A direction of (-3, 4) has length 5 and becomes (-0.6, 0.8). With both maxima at 100 that sets
// right to 60, left to 0 and vertical to (0.8 + 1) / 2 * 100 = 90. The opposite side is cleared
// each time, so the two never pull against each other.
void FinishCup::ShowGaze(Vec2 direction, float sideMax, float verticalMax) {
  const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // A direction too short to normalise counts as zero, which avoids dividing by zero and leaves
  // the eyes centred, with the vertical weight at half its maximum.
  const Vec2 v = len > MinLookLength ? direction / len : Vec2(0.0f);
  // The cup faces the player: balls on the screen's left are on the cup's right.
  if (v.x < 0.0f) {
    SetBlendShapeWeight(EyeToRightIndex, std::min(-v.x, 1.0f) * sideMax);
    SetBlendShapeWeight(EyeToLeftIndex, 0.0f);
  } else {
    SetBlendShapeWeight(EyeToLeftIndex, std::min(std::fabs(v.x), 1.0f) * sideMax);
    SetBlendShapeWeight(EyeToRightIndex, 0.0f);
  }
  SetBlendShapeWeight(EyeVerticalIndex, std::clamp((v.y + 1.0f) * 0.5f, 0.0f, 1.0f) * verticalMax);
}

void FinishCup::ActionDelayWait(float time, std::function<void()> action) {
  StartRoutine(Delayed(time, std::move(action)));
}

// The parameters are taken by value so that the coroutine keeps its own copies across the wait;
// references could dangle by then.
Routine FinishCup::Delayed(float time, std::function<void()> action) {
  co_await WaitSeconds(time);
  if (action) action();
}

// A cup with no face mesh reads as weight 0 and ignores writes, so callers need no check of their
// own.
float FinishCup::GetBlendShapeWeight(int index) const {
  const cf::SkinnedMeshRenderer* face = skinnedMeshRenderer.Get();
  return face ? face->GetBlendShapeWeight(index) : 0.0f;
}

void FinishCup::SetBlendShapeWeight(int index, float weight) {
  if (cf::SkinnedMeshRenderer* face = skinnedMeshRenderer.Get()) face->SetBlendShapeWeight(index, weight);
}

Tween FinishCup::WeightTo(int index, float weight, float duration) {
  Ref<FinishCup> self(this);
  return Tweens::To([self, index] { return self ? self->GetBlendShapeWeight(index) : 0.0f; },
                    [self, index](float w) {
                      if (FinishCup* cup = self.Get()) cup->SetBlendShapeWeight(index, w);
                    },
                    weight, duration)
      .SetEase(Ease::InOutSine)
      .SetLink(this);
}

void FinishCup::StartIdleAnimation() {
  if (_idleAnimation0.IsActive() || !skinnedMeshRenderer) return;
  Ref<FinishCup> self(this);
  // The pauses are drawn once, so each cup keeps its own rhythm.
  Sequence blink = Tweens::NewSequence();
  // The weight starts at 100 and falls to 0 in 0.2 s, followed by the pause, so a cup blinks every
  // 2.2 to 4.2 seconds.
  blink
      .Append(Tweens::Value(100.0f, 0.0f, kBlinkSeconds,
                            [self](float w) {
                              if (FinishCup* cup = self.Get()) cup->SetBlendShapeWeight(BlinkingIndex, w);
                            })
                  .SetEase(Ease::Linear))
      .AppendInterval(Random::Range(kBlinkPauseMin, kBlinkPauseMax));
  blink.SetLoops(-1, LoopType::Restart).SetLink(this);
  _idleAnimation0 = blink;

  Sequence bounce = Tweens::NewSequence();
  // The sequence ends at weight 100, and Yoyo plays it backwards from there instead of jumping to
  // 0. The pause is then played at the end of the way back and again at the start of the next, so
  // the eyes rest for 1 to 2 seconds between bounces.
  bounce.AppendInterval(Random::Range(kEyeBouncePauseMin, kEyeBouncePauseMax))
      .Append(WeightTo(EyeBounceIndex, 100.0f, kEyeBounceStepSeconds))
      .Append(WeightTo(EyeBounceIndex, 0.0f, kEyeBounceStepSeconds))
      .Append(WeightTo(EyeBounceIndex, 100.0f, kEyeBounceStepSeconds));
  bounce.SetLoops(-1, LoopType::Yoyo).SetLink(this);
  _idleAnimation1 = bounce;
}

// Both loops repeat endlessly, so they have to be killed explicitly. StartIdleAnimation tests just
// the first one, so the two must be stopped together.
void FinishCup::StopIdleAnimation() {
  _idleAnimation0.Kill();
  _idleAnimation1.Kill();
}

}  // namespace cf
