#pragma once
// Small scene helpers of the mechanics: an object that removes itself after a while, a pulsing
// scale, a UI element that turns at a steady speed whatever the game's time scale, and the angle
// of a vector.
#include <cmath>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;

// Destroys its own object `DestroyIn` seconds (scaled time) after it starts.
class AutoDestroyIn : public Component {
 public:
  static void Describe(Fields<AutoDestroyIn>& f);
  void Start() override;

  float DestroyIn = 1.0f;
};

// A back-and-forth pulse of the object's scale to 1.1 times its own, 0.3 s each way, forever.
class PupmScale : public Component {
 public:
  static constexpr float PumpFactor = 1.1f;
  static constexpr float PumpSeconds = 0.3f;

  void Start() override;
  void OnDestroy() override;
  // Plays the pulse (from where it was paused).
  void StartPump();
  // Pauses it and puts the remembered scale back.
  void StopPump();
  bool IsPumping() const { return pump.IsPlaying(); }

  Vec3 originalScale{1.0f};
  Ease ease = Ease::InOutBounce;
  Tween pump;
};

// Turns its object clockwise about z at `speed` degrees per second of unscaled time.
class UiRotator : public Component {
 public:
  static void Describe(Fields<UiRotator>& f);
  void Update() override;

  float speed = 2.0f;
};

struct Vector21 {
  // atan2(v.y, v.x), radians.
  static float Atan2(Vec2 v) { return std::atan2(v.y, v.x); }
  static float Atan2Deg(Vec2 v) { return std::atan2(v.y, v.x) * 57.29578f; }
};

}  // namespace cf
