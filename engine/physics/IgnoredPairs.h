#pragma once
// Pairs of colliders that must not touch whatever their layers say (Physics2D::IgnoreCollision).
// A pair is held by the colliders' generational ids, so it stops matching the moment either
// collider is destroyed, even before the set forgets it; the set forgets dead pairs whenever one
// is added and when a collider is destroyed. Lookups allocate nothing, and neither do adds and
// removals once the table has grown to the most pairs held at once (an open-addressing table whose
// rehash reuses a second buffer of the same size).
#include <cstdint>
#include <vector>

#include "engine/scene/ObjectId.h"

namespace cf {

class IgnoredPairs {
 public:
  bool Empty() const { return _count == 0; }
  std::size_t Count() const { return _count; }
  // Adds or removes the pair; false when `a` and `b` are the same or either is unset.
  bool Set(ObjectId a, ObjectId b, bool ignore);
  bool Contains(ObjectId a, ObjectId b) const;
  // Drops every pair that names `id` (a collider being destroyed).
  void Forget(ObjectId id);
  // Drops every pair whose colliders are no longer alive.
  void Prune();

 private:
  struct Pair {
    ObjectId lo, hi;
  };
  static std::uint64_t Key(ObjectId lo, ObjectId hi) {
    return (static_cast<std::uint64_t>(lo.index) << 32) | hi.index;
  }
  enum class SlotState : std::uint8_t { Empty, Full, Removed };
  struct Slot {
    std::uint64_t key = 0;
    Pair pair;
    SlotState state = SlotState::Empty;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t Find(std::uint64_t key) const;
  void Remove(std::size_t slot);
  void Rehash(std::size_t size);

  // Keyed by the two registry slots; the generations in the pair tell a live pair from a stale one.
  std::vector<Slot> _slots, _spare;   // the table (a power of two in size) and the rehash buffer
  std::size_t _count = 0, _used = 0;  // full slots; full and removed ones
  std::size_t _pruneAt = 16;          // count at which adding prunes first (doubles, so adding stays cheap)
};

}  // namespace cf
