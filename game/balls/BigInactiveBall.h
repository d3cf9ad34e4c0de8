#pragma once
// A container ball placed in a border chunk, grey until a small ball touches it: then it swells in
// 0.625 s, taking the colour of that ball's style, and bursts into `ballsAmount` small balls. It
// bursts once; later touches are ignored.
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class CircleCollider2D;
class MeshRenderer;
class SmallBall;
class SoundsManager;

class BigInactiveBall final : public Component {
 public:
  static constexpr float SwellDuration = 0.625f;

  static void Describe(Fields<BigInactiveBall>& f);

  void Awake() override;
  void Start() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  int GetBallsAmount() const { return ballsAmount; }
  bool IsActivated() const { return _activated; }

  int ballsAmount = 50;  // small balls released by the burst
  Ref<CircleCollider2D> collider;
  Ref<MeshRenderer> meshRenderer;
  TemplateRef splashTemplate0, splashTemplate1;

  Event<BigInactiveBall*> OnExplosion;

 private:
  Routine BurstRoutine(Color targetColor);

  Ref<SoundsManager> _soundsManager;
  bool _activated = false;
};

}  // namespace cf
