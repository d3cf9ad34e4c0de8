#pragma once
// A subtraction gate ("-5"): swallows the small balls that pass its trigger area, one by one in
// the order they are reported, until its count runs out; then it switches itself off for the
// rest of the level (its label shows "0" and shrinks away, its glass fades to alpha 0.18) and
// later balls pass unharmed. A gate placed with a count of 0 or less starts switched off.
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"
#include "game/mechanics/MathObjectsUtil.h"

namespace cf {

class Collider2D;
class CollisionDetectorOnlyEnter;
class Renderer;
class SoundsManager;
class TextMesh;
template <class T>
class Fields;

class ComponentSubtraction : public Component {
 public:
  static constexpr float DoneGlassAlpha = 0.18f;
  static constexpr const char* PanelName = "Multiplier";  // the label's panel (its first child is the glass)

  static void Describe(Fields<ComponentSubtraction>& f);

  // Designer fields.
  TemplateRef particleSystem;  // at each swallowed ball, tinted to its colour (with two levels of children)
  int value = 2;               // balls still to swallow
  Ref<CollisionDetectorOnlyEnter> collisionDetector;
  Ref<TextMesh> label;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OnAreaEnter(Collider2D* other);
  bool IsDone() const { return _done; }
  // The glass whose colour fades when the gate is done (the panel's first child), or null.
  Renderer* Glass() const { return _meshRenderer.Get(); }

 private:
  void RefreshLabel();
  // Done once the count is used up; otherwise the label pulses (when `pulse`).
  void DisableIfDone(bool pulse);

  Tween _labelTween;
  Ref<SceneObject> _multiplierPanel;
  float _labelOriginalScale = 1.0f;
  Ref<SoundsManager> _soundsManager;
  GateLabelPlacement _placement;
  Ref<Renderer> _meshRenderer;
  bool _done = false;
};

}  // namespace cf
