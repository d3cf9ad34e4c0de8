#pragma once
// Obstacles that run along a path (a CurvePath on the mover's object).
//
// ObstacleMover carries `movableObstacle` on its child "DrivenObject" (a kinematic body with a
// trigger collider that senses drawn borders) along the path at `speed` units per second, from the moment the
// balls of its chunk start falling until the chunk is won; past the path's ends it follows
// `endOfPathInstruction`. When the driven object meets a drawn border that holds still (a static
// body on layer 12), it stops, shakes for `delayBeforeChangeMoveDirection` seconds and runs back.
// A border already lying across its way when its chunk starts keeps it waiting until the border
// has gone.
//
// ObstacleMoverByButton ignores the chunk phase for moving: a tap on its button (while the player
// draws) runs it to the end of its path, the next tap back to the start. It locks when the balls
// of its chunk start falling. ObstacleMoverVisualizer draws the path as a line.
#include <cstdint>
#include <vector>

#include "engine/events/Event.h"
#include "engine/paths/CurvePath.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

class Body2D;
class Collider2D;
class DelayPhysicsActivatorCallbacks;
class LineRenderer;
class Renderer;
class TapButton;
class TapObservableComponent;
template <class T>
class Fields;

class ObstacleMover : public Component {
 public:
  static constexpr const char* DrivenObjectName = "DrivenObject";
  static constexpr int BorderLayer = 12;
  static constexpr float ShakeAmplitude = 0.1f;
  static constexpr float ShakeStepSeconds = 0.02f;

  static void Describe(Fields<ObstacleMover>& f);

  // Designer fields.
  Ref<SceneObject> movableObstacle;
  EndOfPath endOfPathInstruction = EndOfPath::Reverse;
  float speed = 2.0f;                           // units per second along the path
  float delayBeforeChangeMoveDirection = 0.5f;  // seconds of shaking before running back

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // State, for tests and the debug overlay.
  bool IsMoving() const { return _isStartMove && _direction != 0; }
  bool IsStarted() const { return _isStartMove; }
  int Direction() const { return _direction; }
  float DistanceTravelled() const { return _distTravel; }
  Body2D* DrivenBody() const { return _drivenBody.Get(); }

 protected:
  virtual void OnActivate();
  virtual void OnDeactivate();
  void OnDrivenTriggerEnter(Collider2D* other);
  void OnDrivenTriggerExit(Collider2D* other);
  // The borders the driven object's sensor overlaps, compared with the last step's: a kinematic
  // body gets no trigger events with static bodies, so the sensor asks the world each step.
  void SenseBorders();
  void OnBorderDestroyed();
  void PlaceAt(float distance, bool teleport = false);
  Routine ReverseRoutine();

  Ref<CurvePath> _path;
  Ref<Body2D> _drivenBody;
  Ref<DelayPhysicsActivatorCallbacks> _delayPhysicsActivatorCallbacks;
  Ref<Collider2D> _drivenSensor;
  Ref<SceneObject> _drivenObject;
  std::vector<Ref<Collider2D>> _borders;  // overlapped by the sensor at the last step
  Ref<Collider2D> _collision;
  float _distTravel = 0.0f;
  int _direction = 1;
  bool _isStartMove = false;
  int _oldDirection = 1;
  bool _activated = false;
  bool _deactivated = false;
  bool _reversing = false;
  Subscription _activateSubscription, _deactivateSubscription;
};

class ObstacleMoverByButton : public ObstacleMover {
 public:
  static void Describe(Fields<ObstacleMoverByButton>& f);

  Ref<TapButton> tapButton;
  Ref<Renderer> buttonRenderer;
  Ref<SceneObject> arrows;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  bool IsLocked() const { return _locked; }

 protected:
  void OnActivate() override;
  void OnDeactivate() override {}

 private:
  void OnTap();

  Ref<TapObservableComponent> _tapObservableComponent;
  Subscription _clickSubscription;
  bool _locked = false;
};

class ObstacleMoverVisualizer : public Component {
 public:
  static constexpr float LineZ = 2.0f;
  void Start() override;

 private:
  Ref<CurvePath> _path;
  Ref<LineRenderer> _lineRenderer;
};

}  // namespace cf
