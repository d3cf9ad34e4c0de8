/*
 * Runs two kinds of removable pin. An InteractPin wires its button's click to SetFreePin in Awake
 * and the physics activation event to Lock in Start. Both routes end in StopListening, so
 * whichever comes first decides whether the pin can still be freed. A Pin has no button: world
 * taps reach it through AcceptsTap and the tap handlers, a session watch tells it when to show its
 * active material, and Remove slides it off before destroying it.
 */
#include "game/mechanics/Pins.h"

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/SessionData.h"
#include "game/core/TapObservable.h"
#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/TapButton.h"

namespace cf {
namespace {
const Color kLockedColor(0.5660378f, 0.5660378f, 0.5660378f, 1.0f);
}

// The numbers must match the values of Side, and a side added there needs its entry here too.
const std::vector<std::pair<std::string, int>>& EnumNames<InteractPin::Side>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Right", 0}, {"Left", 1}};
  return names;
}

void InteractPin::Describe(Fields<InteractPin>& f) {
  f.Field("size", &InteractPin::size)
      .Field("tapButton", &InteractPin::tapButton)
      .Field("buttonRenderer", &InteractPin::buttonRenderer)
      .Field("pinObject", &InteractPin::pinObject)
      .Field("currentSide", &InteractPin::currentSide)
      .Field("deltaShift", &InteractPin::deltaShift);
}

void InteractPin::Awake() {
  if (!tapButton) tapButton = GetComponentInChildren<TapButton>(true);
  _tapObservableComponent = GetComponent<TapObservableComponent>();
  if (!_tapObservableComponent) _tapObservableComponent = GetObject()->AddComponent<TapObservableComponent>();
  if (TapButton* button = tapButton.Get())
    _clickSubscription = button->OnButtonClickEvent.Subscribe([this] { SetFreePin(); });
}

void InteractPin::Start() {
  _phase = GetComponent<DelayPhysicsActivatorCallbacks>();
  if (!_phase) _phase = GetObject()->AddComponent<DelayPhysicsActivatorCallbacks>();
  if (DelayPhysicsActivatorCallbacks* phase = _phase.Get())
    _activateSubscription = phase->ActivatePhysicsEvent.Subscribe([this] { Lock(); });
}

void InteractPin::OnDestroy() {
  StopListening();
  _activateSubscription.Reset();
}

void InteractPin::StopListening() {
  _clickSubscription.Reset();
  if (TapButton* button = tapButton.Get()) button->interactable = false;
}

// A pin that is already free still locks: its button turns grey, while a slide under way carries
// on.
void InteractPin::Lock() {
  if (_locked) return;
  _locked = true;
  StopListening();
  Renderer* r = buttonRenderer.Get();
  if (!r) return;
  // The button's face is its second material when it has two (the first is its rim).
  const std::vector<MaterialPtr>& shared = r->SharedMaterials();
  if (shared.size() >= 2 && shared[1]) {
    std::vector<MaterialPtr> list = shared;
    // The material is cloned before it is tinted, because other renderers may share it and would
    // turn grey as well.
    list[1] = std::make_shared<Material>(*shared[1]);
    list[1]->SetColor("_LightColor", kLockedColor);
    r->SetSharedMaterials(std::move(list));
  } else if (Material* m = r->GetMaterial()) {
    m->SetColor("_LightColor", kLockedColor);
  }
}

void InteractPin::SetFreePin() {
  // Either flag ends the matter: a freed pin never slides twice, and a locked one never starts.
  if (_free || _locked) return;
  _free = true;
  if (TapObservableComponent* tap = _tapObservableComponent.Get()) tap->FireTap();
  TapButton* button = tapButton.Get();
  StopListening();
  if (button) button->PlaySound();
  SceneObject* pin = pinObject.Get();
  // A shift of 0 leaves the pin where it is (and no slide takes 20 / 0 seconds).
  if (!pin || !(std::fabs(deltaShift) > 1e-4f)) return;
  // Only a shift larger than 0.0001 in size gets here; the negated comparison turns away NaN too.
  Transform& t = pin->GetTransform();
  const Vec3 right = t.Rotation() * Vec3(1.0f, 0.0f, 0.0f);
  const float sign = currentSide == Side::Left ? -1.0f : 1.0f;
  // With a shift of 20 and side Left the pin moves 20 units against its right axis in 20 / 20 = 1
  // second. A negative shift reverses the side, and the absolute value keeps the duration
  // positive.
  _slide = Tweens::Move(t, t.Position() + right * (deltaShift * sign), std::fabs(deltaShift) / SlideSpeed);
}

// ---- plain pin ----

void Pin::Describe(Fields<Pin>& f) {
  f.Field("renderer", &Pin::renderer)
      .Field("activeMaterial", &Pin::activeMaterial)
      .Field("touchCollider", &Pin::touchCollider)
      .Field("isMoveToRight", &Pin::isMoveToRight);
}

void Pin::Start() {
  if (_sessionData.Start([this] { CheckState(); })) CheckState();
}

bool Pin::AcceptsTap() const {
  if (_state != State::Disabled) return false;
  const SessionData* session = _sessionData.Session();
  return session && InCurrentChunkWithState(*session, *GetObject(), BorderPhaseState::Draw);
}

void Pin::CheckState() {
  Renderer* r = renderer.Get();
  if (r && activeMaterial && AcceptsTap()) r->SetSharedMaterial(activeMaterial);
}

void Pin::OnTap(const PointerEventData&) {
  // A tap counts only after a press on this pin that did not leave it; clearing the flag makes
  // each press count once.
  if (!_isDown) return;
  _isDown = false;
  Remove();
}

void Pin::Remove() {
  if (_state != State::Disabled) return;
  // The state changes before the slide starts, so a second tap during those 0.3 seconds is
  // refused.
  _state = State::Removed;
  _sessionData.Stop();
  moveToPosition = isMoveToRight ? RemoveDistance : -RemoveDistance;
  // Along the pin's own parent space: its local x plus the distance (mixing in the world x
  // would throw a pin whose parent is not at the origin somewhere else entirely).
  Transform& t = GetTransform();
  // The callback looks the object up again through this reference, as it may be gone before the
  // slide ends.
  Ref<SceneObject> self(GetObject());
  Tweens::LocalMoveX(t, t.LocalPosition().x + moveToPosition, RemoveSeconds).OnComplete([self] {
    if (SceneObject* o = self.Get()) Destroy(o);
  });
}

}  // namespace cf
