/*
 * Drives the cup gauge through routines and tweens. Show clears whatever ran before, loads the
 * pictures and starts two routines side by side: the living face and the delayed fill. The fill
 * ends by telling the controller whether it was partial or full, and a full one also starts the
 * glow and a sequence whose last step launches the rocking loop. AnimateReceivedState later swaps
 * rocking for hopping. The animations share _cupScale as the cup's resting size, _pulse and
 * _finalSequence as tweens to kill, and _loop as the endless cup routine to stop before another
 * takes over.
 */
#include "game/ui/CupMetaUIPanel.h"

#include <cmath>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenWait.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"

namespace cf {

void CupMetaUIPanel::Describe(Fields<CupMetaUIPanel>& f) {
  f.Field("cupSpawnPoint", &CupMetaUIPanel::cupSpawnPoint)
      .Field("bodyImage", &CupMetaUIPanel::bodyImage)
      .Field("fillImage", &CupMetaUIPanel::fillImage)
      .Field("eyesImage", &CupMetaUIPanel::eyesImage)
      .Field("mouthImage", &CupMetaUIPanel::mouthImage)
      .Field("currentPercentText", &CupMetaUIPanel::currentPercentText)
      .Field("glowImage", &CupMetaUIPanel::glowImage);
}

std::string CupMetaUIPanel::PercentText(float ratio) {
  // A hair of tolerance: 3/7 * 100 must not read 42.857 as 42.856.
  return fmt::format("{}%", static_cast<int>(std::floor(ratio * 100.0f + 1e-4f)));
}

// Eases in percent and floors, so the fill moves in steps of 0.01 and agrees with the text. From
// 0.2 by 0.4 at step 25, t is 0.5 and the ease about 0.707, so 20 + 28.3 floors to 48 and gives
// 0.48; step 50 gives 0.6. The small tolerance keeps a sum that lands just under a whole percent
// from losing one.
float CupMetaUIPanel::FillAt(float startRatio, float deltaRatio, int step) {
  const float t = static_cast<float>(step) / static_cast<float>(FillSteps);
  return std::floor(startRatio * 100.0f + deltaRatio * 100.0f * EaseValue(Ease::OutSine, t) + 1e-4f) / 100.0f;
}

namespace {
// Keeps what follows the last slash, so "Cups/Mug" gives "Mug"; a path without a slash is returned
// whole.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A picture that fails to load is logged and gives null. SetCup stores that null too, so the
// previous cup's picture does not linger.
SpritePtr LoadSprite(const std::string& path) {
  std::string error;
  TexturePtr texture = TextureLibrary::Load(path, &error);
  if (!texture) {
    Log::Error("CupMetaUIPanel: " + error);
    return nullptr;
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::move(texture);
  return sprite;
}
}  // namespace

void CupMetaUIPanel::SetCup(const std::string& cupTemplatePath) {
  const std::string name = BaseName(cupTemplatePath);
  if (Image* body = bodyImage.Get()) body->sprite = LoadSprite(GaugePicturesFolder + name);
  if (Image* fill = fillImage.Get()) {
    fill->sprite = LoadSprite(GaugePicturesFolder + name + "Fill");
    // SetRenderFilling changes only fillAmount, so the mode, direction and origin it relies on are
    // set here.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Vertical;
    fill->fillOrigin = 0;
  }
}

void CupMetaUIPanel::Show(const std::string& cupTemplatePath, float currentRatio, float newRatio,
                          bool offerCup) {
  _wasShownOnce = true;
  GetObject()->SetActive(true);
  // An earlier fill or cup loop has to end first, or it would go on writing the gauge and scaling
  // the cup against the new ones, and could still report to the controller.
  StopAllRoutines();
  _finalSequence.Kill();
  _pulse.Kill();
  if (Image* g = glowImage.Get()) g->GetObject()->SetActive(false);
  SetCup(cupTemplatePath);
  // The old ratio is on view through the whole delay before StartFilling takes its first step.
  SetCupAndCurrentPercent(currentRatio);
  _idle = StartRoutine(IdleAnimation());
  StartRoutine(StartFilling(currentRatio, newRatio - currentRatio, offerCup));
  // The cup and its percentage pop in.
  if (RectTransform* cup = cupSpawnPoint.Get()) {
    // The resting size is set before the cup shrinks to zero, because later animations return to
    // _cupScale, not to the scale they find. The pop ends after 0.5 + 0.2 + 0.1 = 0.8 s, within
    // FillDelay, so the first pulse meets a cup at rest; a pop longer than 1 s would overlap it.
    _cupScale = Vec3(1.0f);
    cup->GetTransform().SetLocalScale(Vec3(0.0f));
    Sequence s;
    s.AppendInterval(0.5f)
        .Append(Tweens::Scale(cup->GetTransform(), _cupScale * 1.1f, 0.2f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(cup->GetTransform(), _cupScale, 0.1f).SetEase(Ease::InOutSine));
    if (Text* t = currentPercentText.Get()) {
      t->GetTransform().SetLocalScale(Vec3(0.0f));
      s.Insert(0.5f, Tweens::Scale(t->GetTransform(), 1.0f, 0.2f));
    }
  }
}

void CupMetaUIPanel::SetCupAndCurrentPercent(float ratio) {
  SetRenderFilling(ratio);
  UpdateTextInRatio(ratio);
  SetEmojiAnimation(ratio);
}

void CupMetaUIPanel::SetRenderFilling(float v) {
  // Recorded even without a fill image, so ShownFill still answers.
  _shownFill = v;
  if (Image* fill = fillImage.Get()) fill->fillAmount = v;
}

void CupMetaUIPanel::UpdateTextInRatio(float v) {
  if (Text* t = currentPercentText.Get()) t->text = PercentText(v);
}

// The smile widens as the cup fills.
void CupMetaUIPanel::SetEmojiAnimation(float v) {
  // An empty cup gives a mouth scale of 0.7 by 0.6 and a full one 1.2 by 1.2.
  if (Image* m = mouthImage.Get())
    m->GetTransform().SetLocalScale(Vec3(0.7f + 0.5f * v, 0.6f + 0.6f * v, 1.0f));
}

Routine CupMetaUIPanel::StartFilling(float startRatio, float deltaRatio, bool offerCup) {
  _filling = true;
  co_await WaitSeconds(FillDelay);
  // An offered cup ends full whatever newRatio was: from 0.6 the delta becomes 0.4.
  if (offerCup) deltaRatio = 1.0f - startRatio;
  RectTransform* cup = cupSpawnPoint.Get();
  for (int i = 0; i <= FillSteps; ++i) {
    SetCupAndCurrentPercent(FillAt(startRatio, deltaRatio, i));
    // A pulse lasts 0.4 s while this loop turns every fixed step, so a new one waits for the last
    // to end. Overlapping pulses would grow from a scale already enlarged.
    if (cup && !_pulse.IsActive()) {
      Sequence pulse;
      pulse
          .Append(Tweens::Scale(cup->GetTransform(), cup->GetTransform().LocalScale() * 1.01f, 0.2f)
                      .SetEase(Ease::InOutSine))
          .Append(Tweens::Scale(cup->GetTransform(), _cupScale, 0.2f).SetEase(Ease::InOutSine));
      _pulse = pulse;
    }
    co_await NextFixedStep();
  }
  UpdateTextInRatio(startRatio + deltaRatio);
  // Cleared before the controller is called, so IsFilling is already false inside its callbacks.
  _filling = false;
  // The controller hears at once, while the full cup's animation has only started.
  if (offerCup) {
    SetFullFilled();
    if (_controller) _controller->OnCupFullFillCompleted();
  } else if (_controller) {
    _controller->OnCupPartialFillCompleted();
  }
}

Routine CupMetaUIPanel::IdleAnimation() {
  Image* eyes = eyesImage.Get();
  if (!eyes) co_return;
  Transform& t = eyes->GetTransform();
  const float blinkWait = Random::Range(2.0f, 4.0f);
  const float bounceWait = Random::Range(0.5f, 1.0f);
  float untilBounce = bounceWait;
  while (true) {
    // A blink: the eyes shut and open again.
    co_await WaitFor(Tweens::ScaleY(t, 0.1f, 0.1f).SetEase(Ease::InOutSine));
    co_await WaitFor(Tweens::ScaleY(t, 1.0f, 0.1f).SetEase(Ease::InOutSine));
    float waited = 0.0f;
    // The pause is cut wherever a hop falls due. With blinkWait 3 and bounceWait 0.7, the first
    // wait is 0.7 s, then comes the hop, and untilBounce becomes 2.7; the remaining 2.3 s pass,
    // the eyes blink, and the next hop is due 0.4 s into the following pause. Time spent hopping
    // is not counted in waited.
    while (waited < blinkWait) {
      const float step = std::min(untilBounce, blinkWait - waited);
      co_await WaitSeconds(step);
      waited += step;
      untilBounce -= step;
      if (untilBounce <= 0.0f) {
        // The eyes hop: up, down, up and back.
        if (RectTransform* r = eyes->GetComponent<RectTransform>()) {
          // Each hop ends on the height it started from, so repeated hops do not drift.
          const float y = r->anchoredPosition.y;
          co_await WaitFor(UiTweens::AnchorPosY(*r, y + 12.0f, 0.25f));
          co_await WaitFor(UiTweens::AnchorPosY(*r, y, 0.25f));
          co_await WaitFor(UiTweens::AnchorPosY(*r, y + 12.0f, 0.25f));
          co_await WaitFor(UiTweens::AnchorPosY(*r, y, 0.25f));
        }
        untilBounce = bounceWait + 2.0f;
      }
    }
  }
}

void CupMetaUIPanel::SetFullFilled() {
  if (Text* t = currentPercentText.Get()) {
    Sequence s;
    s.Append(Tweens::Scale(t->GetTransform(), 1.1f, 0.2f))
        .Append(Tweens::Scale(t->GetTransform(), 1.0f, 0.1f));
  }
  if (Image* g = glowImage.Get()) {
    g->GetObject()->SetActive(true);
    g->GetTransform().SetLocalScale(Vec3(0.0f));
    Tweens::Scale(g->GetTransform(), 1.0f, 0.5f);
  }
  RectTransform* cup = cupSpawnPoint.Get();
  if (!cup) return;
  // A pulse still running would pull the scale back to _cupScale against the sequence below.
  _pulse.Kill();
  Transform& t = cup->GetTransform();
  _finalSequence.Kill();
  Sequence s;
  s.Append(Tweens::Scale(t, _cupScale * 0.8f, 0.2f).SetEase(Ease::InOutCirc))
      .Append(Tweens::Scale(t, _cupScale * 1.2f, 0.2f).SetEase(Ease::OutCirc))
      .Join(Tweens::LocalRotate(t, math::Euler(0.0f, 0.0f, 15.0f), 0.2f).SetEase(Ease::OutCirc))
      .AppendCallback([this] { _loop = StartRoutine(RockLoop()); });
  // Kept so that Show or AnimateReceivedState can kill it before its callback starts RockLoop.
  _finalSequence = s;
}

Routine CupMetaUIPanel::RockLoop() {
  RectTransform* cup = cupSpawnPoint.Get();
  if (!cup) co_return;
  Transform& t = cup->GetTransform();
  while (true) {
    for (float tilt : {10.0f, 15.0f, 20.0f, 15.0f}) {
      const float scale = tilt == 15.0f ? 1.2f : 1.15f;
      // Not awaited: it lasts the same 0.25 s as the rotation below, so waiting for that one paces
      // both.
      Tweens::Scale(t, _cupScale * scale, 0.25f).SetEase(Ease::InOutSine);
      co_await WaitFor(Tweens::LocalRotate(t, math::Euler(0.0f, 0.0f, tilt), 0.25f).SetEase(Ease::InOutSine));
    }
  }
}

void CupMetaUIPanel::AnimateReceivedState() {
  // The rocking must stop before the new sequence turns and scales the same transform.
  StopRoutine(_loop);
  _finalSequence.Kill();
  RectTransform* cup = cupSpawnPoint.Get();
  if (!cup) return;
  Transform& t = cup->GetTransform();
  const Vec3 s = _cupScale;
  Sequence seq;
  // Both heights are worked out while the sequence is built, so the cup rises to y + 220 and falls
  // back to the y it has now.
  seq.Append(Tweens::LocalRotate(t, math::Euler(0.0f, 0.0f, -15.0f), 0.2f).SetEase(Ease::InOutSine))
      .Append(Tweens::Scale(t, s * 0.9f, 0.2f).SetEase(Ease::InOutSine))
      .Append(Tweens::Scale(t, s * 1.2f, 0.2f).SetEase(Ease::OutCubic))
      .Join(UiTweens::AnchorPosY(*cup, cup->anchoredPosition.y + 220.0f, 0.2f).SetEase(Ease::OutCubic))
      .Join(Tweens::LocalRotate(t, math::Euler(0.0f, 0.0f, 0.0f), 0.2f).SetEase(Ease::OutCubic))
      .Append(UiTweens::AnchorPosY(*cup, cup->anchoredPosition.y, 0.2f).SetEase(Ease::InCubic))
      .Join(Tweens::Scale(t, s, 0.2f).SetEase(Ease::InCubic))
      .AppendCallback([this] { _loop = StartRoutine(HopLoop()); });
  _finalSequence = seq;
}

Routine CupMetaUIPanel::HopLoop() {
  RectTransform* cup = cupSpawnPoint.Get();
  if (!cup) co_return;
  Transform& t = cup->GetTransform();
  const Vec3 s = _cupScale;
  // HopLoop starts from the callback after the landing, so this is the ground height that each hop
  // returns to.
  const float y = cup->anchoredPosition.y;
  while (true) {
    UiTweens::AnchorPosY(*cup, y - 20.0f, 0.2f).SetEase(Ease::OutCubic);
    co_await WaitFor(Tweens::Scale(t, Vec3(s.x * 1.1f, s.y * 0.8f, s.z), 0.2f).SetEase(Ease::OutCubic));
    UiTweens::AnchorPosY(*cup, y + 150.0f, 0.2f).SetEase(Ease::OutCubic);
    co_await WaitFor(Tweens::Scale(t, Vec3(s.x * 0.8f, s.y * 1.1f, s.z), 0.2f).SetEase(Ease::OutCubic));
    UiTweens::AnchorPosY(*cup, y, 0.2f).SetEase(Ease::InCubic);
    co_await WaitFor(Tweens::Scale(t, s, 0.2f).SetEase(Ease::InCubic));
    co_await WaitFor(Tweens::Scale(t, Vec3(s.x * 1.1f, s.y * 0.8f, s.z), 0.1f));
    co_await WaitFor(Tweens::Scale(t, s, 0.2f));
    co_await WaitSeconds(1.0f);
  }
}

}  // namespace cf
