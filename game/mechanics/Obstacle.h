#pragma once
// A level obstacle of the lasso chunk. It is harmless until a drawn lasso encloses one of its
// critical colliders; from then on it threatens the lasso:
// - a big ball touching it fails the lasso at once (once);
// - `_minContactsToBreak` links pressed against it for `_minTimeToBreak` seconds of physics time
//   make it act once: a spike cuts the lasso at the spike, the smooth kinds fail it uncut.
// Once the lasso chunk is over, the level flow moves every obstacle to the layer
// "ObstacleNotActive", where balls pass it by.
#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectId.h"
#include "engine/templates/Fields.h"

namespace cf {

struct Collision2D;

enum class ObstacleType {
  Spike = 0,
  SmoothQuad = 1,
  SmoothLong = 2,
};

template <>
struct EnumNames<ObstacleType> {
  static const std::vector<std::pair<std::string, int>>& List();
};

class Obstacle : public Component {
 public:
  static void Describe(Fields<Obstacle>& f);

  // Designer fields.
  ObstacleType type = ObstacleType::Spike;  // "obstacleType" in data
  float zPos = 0.0f;                        // local z the obstacle takes when it is created

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnCollisionExit2D(const Collision2D& collision) override;

  bool IsCritical() const { return _isCritical; }
  void SetCritical(bool critical) { _isCritical = critical; }
  // The drawn lasso encloses one of its critical colliders.
  void SetCriticalContact() { _isCritical = true; }
  ObstacleType GetObstacleType() const { return type; }

  // State, for tests and the debug overlay.
  int LinksInContact() const { return static_cast<int>(objectsInContact.size()); }
  float CriticalTimeElapsed() const { return _criticalTimeElapsed; }
  bool IsTriggered() const { return _triggered; }
  bool IsFailed() const { return _isFail; }

 private:
  struct ContactEntry {
    ObjectId id;
    int pairs = 0;  // collider pairs touching: a link touching two of its colliders counts once
  };
  void DropDeadContacts();

  int _minContactsToBreak = 4;
  float _minTimeToBreak = 0.25f;  // seconds of physics time
  float _criticalTimeElapsed = 0.0f;
  bool _triggered = false;
  int _lassoElementLayer = -1;
  // Lasso links touching the obstacle now.
  std::vector<ContactEntry> objectsInContact;
  bool _isCritical = false;
  bool _isFail = false;
};

}  // namespace cf
