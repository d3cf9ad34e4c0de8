/*
 * Three separate components that act on their own object: a timed destruction, a looping scale
 * tween and a per-frame turn.
 */
#include "game/mechanics/SceneUtilities.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"

namespace cf {

void AutoDestroyIn::Describe(Fields<AutoDestroyIn>& f) {
  f.Field("DestroyIn", &AutoDestroyIn::DestroyIn);
}

void AutoDestroyIn::Start() {
  // A zero or negative `DestroyIn` becomes a delay of 0.
  Destroy(GetObject(), DestroyIn > 0.0f ? DestroyIn : 0.0f);
}

void PupmScale::Start() {
  Transform& t = GetTransform();
  originalScale = t.LocalScale();
  ease = Ease::InOutBounce;
  pump = Tweens::Scale(t, originalScale * PumpFactor, PumpSeconds).SetEase(ease).SetLoops(-1, LoopType::Yoyo);
}

void PupmScale::OnDestroy() {
  // The tween has endless loops (-1), so it would never finish by itself.
  pump.Kill();
}

void PupmScale::StartPump() {
  pump.Play();
}

void PupmScale::StopPump() {
  pump.Pause();
  // Pausing alone would leave the scale somewhere between 1 and 1.1 times.
  GetTransform().SetLocalScale(originalScale);
}

void UiRotator::Describe(Fields<UiRotator>& f) {
  f.Field("speed", &UiRotator::speed);
}

void UiRotator::Update() {
  Transform& t = GetTransform();
  t.SetLocalRotation(t.LocalRotation() * math::Euler(0.0f, 0.0f, -speed * Time::UnscaledDeltaTime()));
}

}  // namespace cf
