#pragma once
// What the two math gates share: the pulse and the exit of their floating label, the light haptic
// pulse that all gates together give at most once per 0.23 s, and the label placement that keeps
// the label in front of its panel as the camera moves between stages.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

class Transform;
class SceneObject;
template <class T>
class Fields;

class MathObjectsUtil {
 public:
  static constexpr float ScaleTarget = 1.25f;
  static constexpr float VibrateMinInterval = 0.23f;  // seconds of game time
  static constexpr float PulseHalfSeconds = 0.06f;
  static constexpr float HideSeconds = 0.2f;

  // A running pulse is returned as it is (never restarted). Otherwise the label is set to
  // `startScale` and pulses to (targetScale, targetScale, 1) and back in 0.06 s each way.
  static Tween RestartLabelScale(Tween prevTween, Transform& label, float startScale, float targetScale);
  static Tween RestartLabelScale(Tween prevTween, Transform& label, float startScale) {
    return RestartLabelScale(prevTween, label, startScale, startScale * ScaleTarget);
  }
  static Tween RestartLabelScale(Tween prevTween, Transform& label) {
    return RestartLabelScale(prevTween, label, 1.0f, ScaleTarget);
  }
  // Stops a running pulse and shrinks the label to nothing in 0.2 s.
  static Tween HideLabel(Tween prevTween, Transform& label);
  // A light haptic pulse, unless a gate gave one less than 0.23 s ago.
  static void Vibrate();
  // Forgets the last pulse (tests, a new run).
  static void ResetVibrateClock() { _lastVibratedTime = -1e9f; }

 private:
  static float _lastVibratedTime;
};

// The label of a gate, kept in front of its panel as seen from the main camera once the camera
// has moved: on the line from the panel's starting position towards the camera (for the
// orthographic camera of the game, along its view axis), at the distance it has from the panel.
class GateLabelPlacement {
 public:
  // Remembers the panel and camera positions of now.
  void Take(const Transform* panel);
  void Place(Transform& label) const;

 private:
  Ref<SceneObject> _camera;
  Vec3 _panelPosition{0.0f};
  Vec3 _camPosition{0.0f};
};

// Layout aid kept on gate templates (the scale of one unit of the gate); nothing reads it.
class MultiplierScale : public Component {
 public:
  static void Describe(Fields<MultiplierScale>& f);
  float scaleUnit = 1.0f;
};

}  // namespace cf
