/*
 * Animates the floating labels of gates, limits their shared haptic pulse and moves a label when
 * the camera moves. Take must run before Place, which measures camera movement from the positions
 * Take stored and does nothing if no camera was found.
 */
#include "game/mechanics/MathObjectsUtil.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/core/GameManager.h"
#include "game/feedback/HapticService.h"

namespace cf {

// Far enough in the past that the first pulse passes the interval test.
float MathObjectsUtil::_lastVibratedTime = -1e9f;

Tween MathObjectsUtil::RestartLabelScale(Tween prevTween, Transform& label, float startScale,
                                         float targetScale) {
  if (prevTween.IsActive() && prevTween.IsPlaying()) return prevTween;
  label.SetLocalScale(Vec3(startScale));
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Scale(label, Vec3(targetScale, targetScale, 1.0f), PulseHalfSeconds))
      .Append(Tweens::Scale(label, startScale, PulseHalfSeconds));
  return s;
}

Tween MathObjectsUtil::HideLabel(Tween prevTween, Transform& label) {
  // Two tweens must not write the label's scale at once; the shrink starts from whatever scale the
  // pulse had reached.
  if (prevTween.IsActive() && prevTween.IsPlaying()) prevTween.Kill();
  return Tweens::Scale(label, 0.0f, HideSeconds).SetEase(Ease::InSine);
}

void MathObjectsUtil::Vibrate() {
  const float now = Time::TimeSinceStart();
  if (now - _lastVibratedTime < VibrateMinInterval) return;
  // The time is stored even when there is no haptic service to pulse.
  _lastVibratedTime = now;
  GameManager* gm = GameManager::Instance();
  if (HapticService* haptic = gm ? gm->HapticService() : nullptr) haptic->MakeLight();
}

void GateLabelPlacement::Take(const Transform* panel) {
  Camera* cam = Camera::Main();
  _camera = cam ? cam->GetObject() : nullptr;
  _camPosition = cam ? cam->GetTransform().Position() : Vec3(0.0f);
  _panelPosition = panel ? panel->Position() : Vec3(0.0f);
}

void GateLabelPlacement::Place(Transform& label) const {
  const SceneObject* camObj = _camera.Get();
  if (!camObj) return;
  const Transform& camT = camObj->GetTransform();
  const Vec3 cam = camT.Position();
  const Vec3 moved = cam - _camPosition;
  // Compares squared lengths: below 0.00001 units of movement the label stays where it is.
  if (glm::dot(moved, moved) < 1e-10f) return;
  // The line of sight through the panel: towards the camera for a perspective view; an
  // orthographic view looks along its axis everywhere, so the line runs back along it (going
  // towards the camera's position there would slide the label off its panel).
  const Camera* c = camObj->GetComponent<Camera>();
  Vec3 towards = c && c->orthographic ? -(camT.Rotation() * Vec3(0, 0, 1)) : cam - _panelPosition;
  const float len = glm::length(towards);
  if (len < 1e-6f) return;
  towards /= len;
  // Each call puts the label on the new line but keeps its current distance from the panel, so
  // repeated calls neither bring it nearer nor push it away.
  const float distance = glm::length(label.Position() - _panelPosition);
  label.SetPosition(_panelPosition + towards * distance);
}

void MultiplierScale::Describe(Fields<MultiplierScale>& f) {
  f.Field("scaleUnit", &MultiplierScale::scaleUnit);
}

}  // namespace cf
