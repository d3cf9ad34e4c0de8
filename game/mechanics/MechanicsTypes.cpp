// Every component of the level mechanics, under the names level data gives them.
#include "engine/animation/AnimationBindings.h"
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/TapObservable.h"
#include "game/mechanics/Bomb.h"
#include "game/mechanics/BrickElement.h"
#include "game/mechanics/BrokenBalk.h"
#include "game/mechanics/CollisionDetector.h"
#include "game/mechanics/ComponentMultiplier.h"
#include "game/mechanics/ComponentSubtraction.h"
#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/Flamethrower.h"
#include "game/mechanics/ForceFields.h"
#include "game/mechanics/Laser.h"
#include "game/mechanics/MathObjectsUtil.h"
#include "game/mechanics/MechanicsRotator.h"
#include "game/mechanics/Obstacle.h"
#include "game/mechanics/ObstacleCriticalCollider.h"
#include "game/mechanics/ObstacleMover.h"
#include "game/mechanics/PhysicButton.h"
#include "game/mechanics/Pins.h"
#include "game/mechanics/PostChunkDeactivator.h"
#include "game/mechanics/Rocket.h"
#include "game/mechanics/Rotators.h"
#include "game/mechanics/Saw.h"
#include "game/mechanics/SceneUtilities.h"
#include "game/mechanics/Spikes.h"
#include "game/mechanics/TapButton.h"
#include "game/mechanics/Tubes.h"

namespace cf {
// Ties each component class to the string that level data uses for it. The string is written out
// apart from the class name, so a class can be renamed in code without touching data as long as
// its string stays; changing a string cuts off the levels that still use the old one. A derived
// class needs a line of its own, since the line of its base covers the base alone.
void RegisterMechanicsTypes() {
  // Relays, contracts and small helpers.
  RegisterComponent<CollisionDetector>("CollisionDetector");
  RegisterComponent<CollisionDetectorOnlyEnter>("CollisionDetectorOnlyEnter");
  RegisterComponent<PostChunkDeactivator>("PostChunkDeactivator");
  RegisterComponent<AutoDestroyIn>("AutoDestroyIn");
  RegisterComponent<PupmScale>("PupmScale");
  RegisterComponent<UiRotator>("UiRotator");
  // Data can place this one, and ObstacleMoverByButton::Awake also adds it in code when its object
  // has none.
  RegisterComponent<TapObservableComponent>("TapObservableComponent");
  // The obstacles of the lasso chunk.
  RegisterComponent<Obstacle>("Obstacle");
  // Depends on Obstacle: with its reference left empty in data, it takes one from its own object
  // or from above.
  RegisterComponent<ObstacleCriticalCollider>("ObstacleCriticalCollider");
  // Math gates.
  RegisterComponent<ComponentMultiplier>("ComponentMultiplier");
  RegisterComponent<ComponentSubtraction>("ComponentSubtraction");
  RegisterComponent<MultiplierScale>("MultiplierScale");
  // Chunk phase, taps, rotators, movers, pins and buttons.
  RegisterComponent<DelayPhysicsActivator>("DelayPhysicsActivator");
  // ObstacleMover::Start adds this to its own object when it is missing, so the data of a mover
  // may leave it out.
  RegisterComponent<DelayPhysicsActivatorCallbacks>("DelayPhysicsActivatorCallbacks");
  RegisterComponent<TapButton>("TapButton");
  RegisterComponent<MechanicsRotator>("MechanicsRotator");
  RegisterComponent<MechanicsRotatorWithButton>("MechanicsRotatorWithButton");
  RegisterComponent<Rotator>("Rotator");
  RegisterComponent<Rotator3D>("Rotator3D");
  RegisterComponent<RotatorBalk>("RotatorBalk");
  RegisterComponent<ObstacleMover>("ObstacleMover");
  // Takes the fields of ObstacleMover through Inherit in its Describe, so data for it may set the
  // base fields as well as its own.
  RegisterComponent<ObstacleMoverByButton>("ObstacleMoverByButton");
  // Draws only when its object has a CurvePath and a LineRenderer is found on it or below;
  // otherwise it does nothing.
  RegisterComponent<ObstacleMoverVisualizer>("ObstacleMoverVisualizer");
  RegisterComponent<PhysicButton>("PhysicButton");
  // The receiving end of a PhysicButton, which calls OnButtonDown on every live trigger in its
  // list.
  RegisterComponent<PhysicButtonDownTrigger>("PhysicButtonDownTrigger");
  // Works by its mere presence: an object that carries it can press a button without being on a
  // ball layer.
  RegisterComponent<PressButtonTrigger>("PressButtonTrigger");
  RegisterComponent<DropBarWithButton>("DropBarWithButton");
  // Needs a PhysicButtonDownTrigger on the same object; without one it subscribes to nothing and
  // its joint stays.
  RegisterComponent<SingleDropBar>("SingleDropBar");
  RegisterComponent<PressButtonObsolete>("PressButtonObsolete");
  // Listens to a PressButtonObsolete directly, with no trigger component in between, so the two
  // have to be used as a pair.
  RegisterComponent<DropBarObsolete>("DropBarObsolete");
  RegisterComponent<InteractPin>("InteractPin");
  RegisterComponent<Pin>("Pin");
  // Tubes and teleports.
  RegisterComponent<Tube>("Tube");
  RegisterComponent<TubeSplitter>("TubeSplitter");
  RegisterComponent<TubeConnector>("TubeConnector");
  RegisterComponent<TubeOpening>("TubeOpening");
  RegisterComponent<Teleport>("Teleport");
  // Force fields.
  RegisterComponent<Fan>("Fan");
  RegisterComponent<Magnet>("Magnet");
  RegisterComponent<MagnetBalk>("MagnetBalk");
  RegisterComponent<Accelerator>("Accelerator");
  RegisterComponent<Bumper>("Bumper");
  RegisterComponent<SuctionZone>("SuctionZone");
  RegisterComponent<BubbleZone>("BubbleZone");
  RegisterComponent<BlackHole>("BlackHole");
  RegisterComponent<BlackHoleTriggerBomb>("BlackHoleTriggerBomb");
  RegisterComponent<BlackHoleTriggerWeight>("BlackHoleTriggerWeight");
  RegisterComponent<Weight>("Weight");
  // Hazards.
  RegisterComponent<Bomb>("Bomb");
  // Besides the component, this ties the name in Bomb::ExplosionTrigger to the method
  // Bomb::Explosion, so that an animation can call it by name. No other component in this list has
  // such an operation.
  RegisterAnimationOperation<Bomb>(Bomb::ExplosionTrigger, &Bomb::Explosion);
  RegisterComponent<BombInteractionComponent>("BombInteractionComponent");
  RegisterComponent<Laser>("Laser");
  RegisterComponent<Flamethrower>("Flamethrower");
  RegisterComponent<Saw>("Saw");
  RegisterComponent<Spikes>("Spikes");
  RegisterComponent<Rocket>("Rocket");
  RegisterComponent<RocketGun>("RocketGun");
  RegisterComponent<BrokenBalk>("BrokenBalk");
  RegisterComponent<BrokenBalkTriggerComponent>("BrokenBalkTriggerComponent");
  RegisterComponent<BrickElement>("BrickElement");
}
}  // namespace cf
