/*
 * Buttons that are pressed once by touch, and the bars they drop. Presses filters the collision;
 * the button then changes its material, sinks, notifies its listeners and disables itself.
 * PhysicButton goes through the trigger components in its list, and SingleDropBar hears the
 * trigger on its own object, while DropBarObsolete subscribes straight to the event of a
 * PressButtonObsolete. A bar drops because the object that holds its joint is destroyed.
 */
#include "game/mechanics/PhysicButton.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Tween.h"
#include "game/balls/BallLayersUtil.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
namespace {

SceneObject* FindChild(SceneObject& obj, const char* name) {
  for (Transform* c : obj.GetTransform().Children())
    if (c->GetObject()->Name() == name) return c->GetObject();
  return nullptr;
}

// A small ball, or anything else that is meant to press buttons.
bool Presses(const Collision2D& c) {
  SceneObject* other = c.GetObject();
  if (!other) return false;
  if (BallLayersUtil::HasBallLayer(*other) || other->GetComponent<PressButtonTrigger>()) return true;
  SceneObject* bodyObj = c.body ? c.body->GetObject() : nullptr;
  // The marker may sit on the body's object while the collider is on a child. The ball layer, in
  // contrast, is looked for only on the collider's own object.
  return bodyObj && bodyObj != other && bodyObj->GetComponent<PressButtonTrigger>();
}

void PlayIfSound(AudioSource* source) {
  // The sound setting is read at each press, so a change during play counts at once.
  if (source && SoundsManager::IsSound()) source->Play();
}

}  // namespace

void PhysicButton::Describe(Fields<PhysicButton>& f) {
  f.Field("physicButtonDownTriggers", &PhysicButton::physicButtonDownTriggers)
      .Field("buttonRenderer", &PhysicButton::buttonRenderer)
      .Field("usedMat", &PhysicButton::usedMat)
      .Field("audioSource", &PhysicButton::_audioSource);
}

void PhysicButton::Awake() {
  // May stay empty: the button then still works but does not sink.
  _buttonTransform = FindChild(*GetObject(), ButtonObjectName);
  if (!_audioSource) _audioSource = GetComponentInChildren<AudioSource>(true);
  if (AudioSource* source = _audioSource.Get()) source->SetVolume(Volume);
}

void PhysicButton::OnCollisionEnter2D(const Collision2D& collision) {
  if (_isContact || !Enabled() || !Presses(collision)) return;
  // Set before the triggers are called, so a further contact is turned away even while this press
  // is being handled.
  _isContact = true;
  if (Renderer* r = buttonRenderer.Get(); r && usedMat) r->SetSharedMaterial(usedMat);
  if (SceneObject* b = _buttonTransform.Get()) Tweens::LocalMoveY(b->GetTransform(), PressedY, PressSeconds);
  // Entries that are empty or already destroyed are skipped, and the others still get the press.
  for (const Ref<PhysicButtonDownTrigger>& trigger : physicButtonDownTriggers)
    if (PhysicButtonDownTrigger* t = trigger.Get()) t->OnButtonDown();
  PlayIfSound(_audioSource.Get());
  SetEnabled(false);
}

void SingleDropBar::Describe(Fields<SingleDropBar>& f) {
  f.Field("joint", &SingleDropBar::joint).Field("anchorPosition", &SingleDropBar::anchorPosition);
}

void SingleDropBar::Awake() {
  _physicButtonDownTrigger = GetComponent<PhysicButtonDownTrigger>();
  if (PhysicButtonDownTrigger* t = _physicButtonDownTrigger.Get())
    _subscription = t->OnButtonDownEvent.Subscribe([this] { Drop(); });
}

void SingleDropBar::OnDestroy() {
  _subscription.Reset();
}

void SingleDropBar::Drop() {
  if (_dropped) return;
  // Several buttons can list the same trigger; the flag lets only the first press drop the bar.
  _dropped = true;
  _subscription.Reset();
  // The whole object goes, not just the joint, so anything else on it disappears too.
  if (Joint2D* j = joint.Get()) Destroy(j->GetObject());
}

void PressButtonObsolete::Describe(Fields<PressButtonObsolete>& f) {
  f.Field("buttonRenderer", &PressButtonObsolete::buttonRenderer)
      .Field("usedMat", &PressButtonObsolete::usedMat)
      .Field("audioSource", &PressButtonObsolete::_audioSource);
}

void PressButtonObsolete::Awake() {
  if (!_audioSource) _audioSource = GetComponentInChildren<AudioSource>(true);
}

void PressButtonObsolete::OnCollisionEnter2D(const Collision2D& collision) {
  if (_pressed || !Enabled() || !Presses(collision)) return;
  _pressed = true;
  OnButtonPressed.Raise();
  PlayIfSound(_audioSource.Get());
  if (Renderer* r = buttonRenderer.Get(); r && usedMat) r->SetSharedMaterial(usedMat);
  // Moves the component's own object, whereas PhysicButton moves only a named child.
  Tweens::LocalMoveY(GetTransform(), PhysicButton::PressedY, PhysicButton::PressSeconds);
  SetEnabled(false);
}

void DropBarObsolete::Describe(Fields<DropBarObsolete>& f) {
  f.Field("button", &DropBarObsolete::button).Field("joint", &DropBarObsolete::joint);
}

void DropBarObsolete::Start() {
  if (PressButtonObsolete* b = button.Get())
    _subscription = b->OnButtonPressed.Subscribe([this] {
      // Needs no flag of its own: the button raises its event once, and a joint that is already
      // gone is skipped.
      if (Joint2D* j = joint.Get()) Destroy(j->GetObject());
    });
}

void DropBarObsolete::OnDestroy() {
  // The handler captures this, so it must not outlive the bar.
  _subscription.Reset();
}

}  // namespace cf
