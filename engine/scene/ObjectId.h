#pragma once
// Generational identity of scene objects and components. A weak handle stores an ObjectId and
// checks it against the registry before use, so it reads as null once its target is destroyed
// (destruction takes effect when the scene flushes, usually at the end of the frame).
#include <cstdint>

namespace cf {

class Object;

struct ObjectId {
  std::uint32_t index = 0;       // slot in the registry; 0 is never used
  std::uint32_t generation = 0;  // bumped each time the slot is freed

  bool IsSet() const { return index != 0; }
  friend bool operator==(ObjectId a, ObjectId b) {
    return a.index == b.index && a.generation == b.generation;
  }
  friend bool operator!=(ObjectId a, ObjectId b) { return !(a == b); }
  friend bool operator<(ObjectId a, ObjectId b) {
    return a.index != b.index ? a.index < b.index : a.generation < b.generation;
  }
};

// The live object behind an id, or null when it was destroyed (or the id is empty).
Object* Resolve(ObjectId id);
inline bool IsAlive(ObjectId id) {
  return Resolve(id) != nullptr;
}

}  // namespace cf
