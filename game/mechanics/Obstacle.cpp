/*
 * Turns physics contacts into the failure of the lasso. The collision callbacks keep a list of the
 * lasso links that touch the obstacle, and FixedUpdate runs a clock while enough of them press; a
 * full clock calls the lasso controller. A big ball takes a shorter way and fails the lasso
 * straight from the enter callback. Both ways stay idle until the obstacle is made critical from
 * outside, and each has its own once-only flag, so one having acted does not bar the other.
 */
#include "game/mechanics/Obstacle.h"

#include <algorithm>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BigBall.h"
#include "game/core/GameManager.h"
#include "game/core/ILassoGameController.h"

namespace cf {
namespace {

// Links of a long chain can press on an obstacle all at once; the list never needs to grow past
// this in play.
constexpr std::size_t kContactsReserve = 64;

ILassoGameController* LassoController() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetLassoGameController() : nullptr;
}

BigBall* BigBallOf(const Collision2D& c) {
  if (SceneObject* o = c.GetObject())
    if (BigBall* b = o->GetComponent<BigBall>()) return b;
  if (c.body)
    if (BigBall* b = c.body->GetComponent<BigBall>()) return b;
  return nullptr;
}

// The body's object stands for the whole link, so colliders on its child objects are all counted
// under one id.
SceneObject* LinkObjectOf(const Collision2D& c) {
  return c.body ? c.body->GetObject() : c.GetObject();
}

}  // namespace

// The numbers must match the values of ObstacleType.
const std::vector<std::pair<std::string, int>>& EnumNames<ObstacleType>::List() {
  static const std::vector<std::pair<std::string, int>> names = {
      {"Spike", 0}, {"SmoothQuad", 1}, {"SmoothLong", 2}};
  return names;
}

void Obstacle::Describe(Fields<Obstacle>& f) {
  // "type" names the component in data, so the obstacle's kind goes by "obstacleType".
  f.Field("obstacleType", &Obstacle::type)
      .Field("zPos", &Obstacle::zPos)
      .Field("minContactsToBreak", &Obstacle::_minContactsToBreak)
      .Field("minTimeToBreak", &Obstacle::_minTimeToBreak);
}

void Obstacle::Awake() {
  Transform& t = GetTransform();
  const Vec3 p = t.LocalPosition();
  t.SetLocalPosition(Vec3(p.x, p.y, zPos));
  _lassoElementLayer = Layers::NameToLayer(LayerNames::LassoElement);
  objectsInContact.reserve(kContactsReserve);
}

void Obstacle::OnCollisionEnter2D(const Collision2D& collision) {
  if (!_isCritical) return;
  SceneObject* link = LinkObjectOf(collision);
  if (link && link->Layer() == _lassoElementLayer) {
    const ObjectId id = link->Id();
    for (ContactEntry& e : objectsInContact)
      if (e.id == id) {
        ++e.pairs;
        return;
      }
    objectsInContact.push_back({id, 1});
    return;
  }
  if (_isFail) return;
  if (BigBall* ball = BigBallOf(collision)) {
    // Set before the controller is looked up, so the ball shows its failure once even if there is
    // no controller.
    _isFail = true;
    ball->ShowFailureState(0.0f);
    if (ILassoGameController* lasso = LassoController()) {
      lasso->FailLassoWithoutBreak();
      lasso->StopSqueezeLasso(true);
    }
  }
}

// There is no check for the critical state here: a contact that was never listed finds no entry
// and changes nothing.
void Obstacle::OnCollisionExit2D(const Collision2D& collision) {
  SceneObject* link = LinkObjectOf(collision);
  if (!link) return;
  const ObjectId id = link->Id();
  for (std::size_t i = 0; i < objectsInContact.size(); ++i)
    if (objectsInContact[i].id == id) {
      // A link touching with two colliders has entered twice and stands at 2; the first exit
      // leaves 1 and keeps it listed, the second reaches 0 and removes it.
      if (--objectsInContact[i].pairs <= 0)
        objectsInContact.erase(objectsInContact.begin() + static_cast<long>(i));
      return;
    }
}

void Obstacle::DropDeadContacts() {
  // A link used up by the squeeze may go without an exit of its own.
  objectsInContact.erase(std::remove_if(objectsInContact.begin(), objectsInContact.end(),
                                        [](const ContactEntry& e) { return !IsAlive(e.id); }),
                         objectsInContact.end());
}

void Obstacle::FixedUpdate() {
  if (!_isCritical || _triggered) return;
  // Must come before the count, or links that no longer exist would keep the clock running.
  DropDeadContacts();
  if (static_cast<int>(objectsInContact.size()) < _minContactsToBreak) {
    // The contact has to be unbroken: one step with too few links starts the clock from zero. With
    // a step of 0.02 s and the default 0.25 s, twelve steps give 0.24 and the thirteenth acts.
    _criticalTimeElapsed = 0.0f;
    return;
  }
  _criticalTimeElapsed += Time::FixedDeltaTime();
  if (_criticalTimeElapsed < _minTimeToBreak) return;
  _triggered = true;
  ILassoGameController* lasso = LassoController();
  if (!lasso) return;
  if (type == ObstacleType::Spike) {
    const Vec3 p = GetTransform().Position();
    lasso->BreakLasso(Vec2(p.x, p.y));
  } else {
    lasso->FailLassoWithoutBreak();
  }
  lasso->StopSqueezeLasso(true);
}

}  // namespace cf
