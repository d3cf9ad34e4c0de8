/*
 * Turns the parent of a tappable button on each accepted tap, until the balls of its chunk fall
 * and the button is locked with a closing animation. OnTap leads to Tapped, which turns, plays the
 * sound and calls the listener; the push button variant overrides Tapped and ChangeState to move a
 * separate button as well. _seq holds the running turn and later the closing animation, and while
 * it is active a tap starts no turn.
 */
#include "game/mechanics/MechanicsRotator.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/RenderTweens.h"
#include "game/core/SessionData.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

namespace {
constexpr const char* kTintProperty = "_LightColor";
}

const std::vector<std::pair<std::string, int>>& EnumNames<MechanicsRotator::Side>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Right", 0}, {"Left", 1}};
  return names;
}
const std::vector<std::pair<std::string, int>>& EnumNames<MechanicsRotator::Type>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Infinity", 0}, {"Reverse", 1}};
  return names;
}

void MechanicsRotator::Describe(Fields<MechanicsRotator>& f) {
  f.Field("buttonRenderer", &MechanicsRotator::buttonRenderer)
      .Field("arrowSprite", &MechanicsRotator::arrowSprite)
      .Field("disActiveColor", &MechanicsRotator::disActiveColor)
      .Field("currentSide", &MechanicsRotator::currentSide)
      .Field("currentType", &MechanicsRotator::currentType)
      .Field("rotationAngle", &MechanicsRotator::rotationAngle)
      .Field("audioSource", &MechanicsRotator::_audioSource);
}

void MechanicsRotator::Start() {
  if (!_audioSource) _audioSource = GetComponent<AudioSource>();
  _canRotate = true;
  Transform* parent = GetTransform().Parent();
  _transformParent = parent ? parent->GetObject() : nullptr;
  // Only the size is kept; DrawArrow sets the sign from currentSide, so a stored scale of -0.5
  // still shows as 0.5 for Right.
  if (SceneObject* arrow = arrowSprite.Get()) _arrowScaleX = std::fabs(arrow->GetTransform().LocalScale().x);
  DrawArrow();
  // The first component of the parent that implements the interface takes over the turning; with
  // none, Turn rotates the parent itself.
  if (parent)
    for (const auto& c : parent->GetObject()->Components())
      if (dynamic_cast<MechanicsRotatorInteraction*>(c.get()) && !c->IsDestroying()) {
        _mechanicsRotatorInteraction = c.get();
        break;
      }
  if (_sessionData.Start([this] { CheckState(); })) CheckState();
}

void MechanicsRotator::OnDestroy() {
  _seq.Kill();
}

void MechanicsRotator::DrawArrow() {
  SceneObject* arrow = arrowSprite.Get();
  if (!arrow) return;
  Transform& t = arrow->GetTransform();
  Vec3 s = t.LocalScale();
  s.x = currentSide == Side::Left ? -_arrowScaleX : _arrowScaleX;
  t.SetLocalScale(s);
}

void MechanicsRotator::PlaySound() {
  if (!SoundsManager::IsSound()) return;
  if (AudioSource* source = _audioSource.Get()) source->Play();
}

void MechanicsRotator::OnTap(const PointerEventData&) {
  if (!_isDown) return;
  _isDown = false;
  if (!_canRotate || _seq.IsActive()) return;  // a tap during a turn is swallowed
  Tapped();
}

void MechanicsRotator::Tapped() {
  Turn();
  PlaySound();
  // Runs a copy, so a listener that replaces or clears _onTouchListener during the call does not
  // destroy the function being run.
  if (std::function<void()> fn = _onTouchListener) fn();
}

void MechanicsRotator::Turn() {
  if (auto* own = dynamic_cast<MechanicsRotatorInteraction*>(_mechanicsRotatorInteraction.Get())) {
    own->Rotate90R();
    return;
  }
  SceneObject* parent = _transformParent.Get();
  if (!parent) return;
  float angle = 0.0f;
  // Negative angles turn clockwise. With rotationAngle 90, Infinity and Right give -90 on each
  // tap; Reverse starting from Right gives -90, then +90, back to the start.
  if (currentType == Type::Infinity) {
    angle = currentSide == Side::Right ? -rotationAngle : rotationAngle;
  } else {
    // The turn goes the way the arrow showed before the tap; the arrow then shows the way back.
    currentSide = currentSide == Side::Right ? Side::Left : Side::Right;
    DrawArrow();
    angle = currentSide == Side::Left ? -rotationAngle : rotationAngle;
  }
  _seq = Tweens::LocalRotateBy(parent->GetTransform(), Vec3(0.0f, 0.0f, angle), TurnSeconds);
}

// Locks on the first check that finds the balls of this chunk falling; later calls leave at once.
// The running turn has to be completed before ChangeState, which overwrites _seq.
void MechanicsRotator::CheckState() {
  if (!_canRotate) return;
  const SessionData* session = _sessionData.Session();
  if (!session || !InCurrentChunkWithState(*session, *GetObject(), BorderPhaseState::BallsFalling)) return;
  _canRotate = false;
  _isDown = false;
  _sessionData.Stop();
  // A turn still running ends where it was going, so the piece never locks at a slant.
  if (_seq.IsActive()) _seq.Complete();
  ChangeState();
}

void MechanicsRotator::ChangeState() {
  Sequence s = Tweens::NewSequence();
  Renderer* r = buttonRenderer.Get();
  if (r) s.Append(RenderTweens::MaterialColor(*r, kTintProperty, disActiveColor, DisableStepSeconds));
  if (SceneObject* arrow = arrowSprite.Get()) {
    Transform& t = arrow->GetTransform();
    // With a renderer the pop runs beside the tint; without one there is no earlier step to join,
    // so the pop becomes the first step. The shrink follows in either case.
    Tween pop = Tweens::Scale(t, t.LocalScale() * ArrowPopScale, DisableStepSeconds);
    if (r)
      s.Join(pop);
    else
      s.Append(pop);
    // The callback runs later, when the arrow may be gone, so it holds a Ref and checks it.
    Ref<SceneObject> arrowRef(arrow);
    s.Append(Tweens::Scale(t, 0.0f, DisableStepSeconds)).AppendCallback([arrowRef] {
      if (SceneObject* a = arrowRef.Get()) a->SetActive(false);
    });
  }
  s.SetLink(this);
  _seq = s;
}

// ---- with a push button ----

void MechanicsRotatorWithButton::Describe(Fields<MechanicsRotatorWithButton>& f) {
  f.Inherit<MechanicsRotator>().Field("button", &MechanicsRotatorWithButton::button);
}

void MechanicsRotatorWithButton::Tapped() {
  if (Renderer* b = button.Get()) {
    Transform& t = b->GetTransform();
    Sequence press = Tweens::NewSequence();
    press.Append(Tweens::LocalMoveZ(t, PressedZ, PressSeconds))
        .Append(Tweens::LocalMoveZ(t, RestZ, PressSeconds));
    _press = press;
  }
  MechanicsRotator::Tapped();
}

void MechanicsRotatorWithButton::ChangeState() {
  // A press still running would pull the button back to RestZ against the move to PressedZ below.
  _press.Kill();
  // The base version is not called: here the arrow disappears and the colour changes at once, and
  // only the button's move is animated.
  if (SceneObject* arrow = arrowSprite.Get()) arrow->SetActive(false);
  if (Renderer* b = button.Get()) {
    _seq = Tweens::LocalMoveZ(b->GetTransform(), PressedZ, DisableSeconds);
    if (Material* m = b->GetMaterial()) m->SetColor(kTintProperty, disActiveColor);
  }
}

}  // namespace cf
