#pragma once
// Pairs of colliders that must not touch whatever their layers say (Physics2D::IgnoreCollision).
// A pair is held by the colliders' generational ids, so it stops matching the moment either
// collider is destroyed, even before the set forgets it; the set forgets dead pairs whenever one
// is added and when a collider is destroyed. Lookups allocate nothing.
#include <cstdint>
#include <unordered_map>

#include "engine/scene/ObjectId.h"

namespace cf {

class IgnoredPairs {
 public:
  bool Empty() const { return _pairs.empty(); }
  std::size_t Count() const { return _pairs.size(); }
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
  // Keyed by the two registry slots; the generations in the value tell a live pair from a stale one.
  std::unordered_map<std::uint64_t, Pair> _pairs;
  std::size_t _pruneAt = 16;  // size at which adding prunes first (doubles, so adding stays cheap)
};

}  // namespace cf
