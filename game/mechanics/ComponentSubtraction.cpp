/*
 * Removes one ball for each accepted trigger entry and counts down to a permanent off state. Awake
 * resolves the label, the panel and its glass, then connects the trigger area to OnAreaEnter,
 * which removes the ball, lowers the count and hands over to DisableIfDone. That method either
 * pulses the label or sets the done flag, which no code here clears again. The sound manager is
 * fetched in Start, so entries before that are handled silently.
 */
#include "game/mechanics/ComponentSubtraction.h"

#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/GameManager.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/CollisionDetector.h"
#include "game/mechanics/MechanicEffects.h"

namespace cf {
namespace {

// Looks at direct children only and returns the first whose name matches; deeper descendants are
// not searched.
SceneObject* FindChild(SceneObject& obj, const char* name) {
  for (Transform* c : obj.GetTransform().Children())
    if (c->GetObject()->Name() == name) return c->GetObject();
  return nullptr;
}

// The glass is toon-shaded: both of its tones carry the alpha.
void FadeGlass(Renderer& glass, float alpha) {
  Material* m = glass.GetMaterial();
  if (!m) return;
  for (const char* property : {"_LightColor", "_ShadowColor"}) {
    // The colour is read back first so that only its alpha changes and the two tones keep their
    // hue.
    Color c = m->GetColor(property);
    c.a = alpha;
    m->SetColor(property, c);
  }
}

}  // namespace

void ComponentSubtraction::Describe(Fields<ComponentSubtraction>& f) {
  f.Field("particleSystem", &ComponentSubtraction::particleSystem)
      .Field("value", &ComponentSubtraction::value)
      .Field("collisionDetector", &ComponentSubtraction::collisionDetector)
      .Field("label", &ComponentSubtraction::label);
}

void ComponentSubtraction::Awake() {
  if (!collisionDetector) collisionDetector = GetComponentInChildren<CollisionDetectorOnlyEnter>(true);
  // Only x is read, so the label is taken to be scaled uniformly.
  if (TextMesh* text = label.Get()) _labelOriginalScale = text->GetTransform().LocalScale().x;
  _multiplierPanel = FindChild(*GetObject(), PanelName);
  if (SceneObject* panel = _multiplierPanel.Get())
    if (!panel->GetTransform().Children().empty())
      _meshRenderer = panel->GetTransform().Children().front()->GetObject()->GetComponent<Renderer>();
  RefreshLabel();
  if (CollisionDetectorOnlyEnter* area = collisionDetector.Get())
    area->SetTriggerListener([this](Collider2D* other) { OnAreaEnter(other); });
  // A gate placed with nothing to swallow starts switched off.
  DisableIfDone(false);
}

void ComponentSubtraction::Start() {
  SceneObject* panel = _multiplierPanel.Get();
  // Without a panel the label is placed relative to the gate itself.
  _placement.Take(panel ? &panel->GetTransform() : &GetTransform());
  if (GameManager* gm = GameManager::Instance()) _soundsManager = gm->GetSoundManager();
}

void ComponentSubtraction::OnDestroy() {
  if (CollisionDetectorOnlyEnter* area = collisionDetector.Get()) area->RemoveTriggerListener();
  _labelTween.Kill();
}

void ComponentSubtraction::Update() {
  if (TextMesh* text = label.Get()) _placement.Place(text->GetTransform());
}

void ComponentSubtraction::RefreshLabel() {
  // A negative count is clamped, so -3 shows as "-0" and not as "--3".
  if (TextMesh* text = label.Get()) text->SetText("-" + std::to_string(value > 0 ? value : 0));
}

void ComponentSubtraction::OnAreaEnter(Collider2D* other) {
  // Without this check an entry reported after the count ran out would still remove a ball and
  // push the count below zero.
  if (_done) return;
  SceneObject* obj = other ? other->GetObject() : nullptr;
  if (!obj || !BallLayersUtil::HasBallLayer(*obj)) return;
  SmallBall* ball = obj->GetComponent<SmallBall>();
  if (!ball || obj->IsDestroying()) return;
  // Position and tint are copied out before RemoveBall, so the effect does not depend on a ball
  // that is already gone.
  const Vec3 at = ball->GetTransform().Position();
  const Color tint = ball->GetStyle() ? ball->GetStyle()->ObtainColorForEffects() : Color::White();
  ball->RemoveBall();
  mechanics::SpawnEffect(*GetScene(), particleSystem, at, tint, 2);
  if (SoundsManager* sounds = _soundsManager.Get()) sounds->PopBalls();
  // From a count of 1 this reaches 0: RefreshLabel writes "-0", then DisableIfDone replaces it
  // with "0" and closes the gate.
  --value;
  RefreshLabel();
  DisableIfDone(true);
}

void ComponentSubtraction::DisableIfDone(bool pulse) {
  TextMesh* text = label.Get();
  if (value > 0) {
    // The running tween is passed in and the new one stored, leaving a single handle for OnDestroy
    // to kill.
    if (text && pulse)
      _labelTween = MathObjectsUtil::RestartLabelScale(_labelTween, text->GetTransform(), _labelOriginalScale,
                                                       _labelOriginalScale * MathObjectsUtil::ScaleTarget);
    return;
  }
  if (_done) return;
  _done = true;
  if (CollisionDetectorOnlyEnter* area = collisionDetector.Get()) area->RemoveTriggerListener();
  if (text) {
    text->SetText("0");
    _labelTween = MathObjectsUtil::HideLabel(_labelTween, text->GetTransform());
  }
  if (Renderer* glass = _meshRenderer.Get()) FadeGlass(*glass, DoneGlassAlpha);
}

}  // namespace cf
