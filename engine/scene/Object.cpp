/*
 * Gives each Object a registry slot for its lifetime and resolves ids back to pointers.
 * Construction takes a freed slot or appends one; destruction empties it and raises its
 * generation, so old ids stop matching.
 */
#include "engine/scene/Object.h"

#include <vector>

namespace cf {
namespace {
struct Slot {
  Object* ptr = nullptr;
  std::uint32_t generation = 1;
};
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  std::vector<std::uint32_t> freeSlots;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object* Resolve(ObjectId id) {
  Registry& r = Reg();
  if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.generation == id.generation ? s.ptr : nullptr;
}

Object::Object() {
  Registry& r = Reg();
  std::uint32_t index;
  if (!r.freeSlots.empty()) {
    index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back(Slot{});
  }
  r.slots[index].ptr = this;
  _id = ObjectId{index, r.slots[index].generation};
}

Object::~Object() {
  Registry& r = Reg();
  Slot& s = r.slots[_id.index];
  s.ptr = nullptr;
  // If slot 3 is freed at generation 1, its next object gets {3, 2}, and {3, 1} resolves to null.
  ++s.generation;
  r.freeSlots.push_back(_id.index);
}

}  // namespace cf
