/*
 * Stores unordered pairs of ids in a hash table with linear probing. Set and Contains put the
 * smaller id first, so (a, b) and (b, a) share one key, then compare the full ids with whatever
 * Find locates. Removal only marks a slot; Set rehashes once full and marked slots crowd the
 * table.
 */
#include "engine/physics/IgnoredPairs.h"

#include <algorithm>
#include <utility>

namespace cf {

namespace {
void Order(ObjectId& a, ObjectId& b) {
  if (b < a) std::swap(a, b);
}
// Spreads the two slot numbers of a key over the table (splitmix64's finaliser).
std::size_t Mix(std::uint64_t k) {
  k ^= k >> 30;
  k *= 0xbf58476d1ce4e5b9ULL;
  k ^= k >> 27;
  k *= 0x94d049bb133111ebULL;
  k ^= k >> 31;
  return static_cast<std::size_t>(k);
}
}  // namespace

std::size_t IgnoredPairs::Find(std::uint64_t key) const {
  if (_slots.empty()) return kNone;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
    const Slot& s = _slots[i];
    // Only an Empty slot ends the probe. Set leaves at least a quarter of the slots Empty, so the
    // loop terminates.
    if (s.state == SlotState::Empty) return kNone;
    if (s.state == SlotState::Full && s.key == key) return i;
  }
}

void IgnoredPairs::Remove(std::size_t slot) {
  // Marking the slot Empty would cut off keys that probed past it. _used stays as it is, since the
  // slot still lengthens probes.
  _slots[slot].state = SlotState::Removed;
  --_count;
}

void IgnoredPairs::Rehash(std::size_t size) {
  _spare.assign(size, Slot{});
  const std::size_t mask = size - 1;
  for (const Slot& s : _slots) {
    if (s.state != SlotState::Full) continue;
    std::size_t i = Mix(s.key) & mask;
    while (_spare[i].state == SlotState::Full) i = (i + 1) & mask;
    _spare[i] = s;
  }
  _slots.swap(_spare);
  _used = _count;
}

bool IgnoredPairs::Set(ObjectId a, ObjectId b, bool ignore) {
  if (!a.IsSet() || !b.IsSet() || a == b) return false;
  Order(a, b);
  const std::uint64_t key = Key(a, b);
  if (!ignore) {
    const std::size_t i = Find(key);
    if (i != kNone && _slots[i].pair.lo == a && _slots[i].pair.hi == b) Remove(i);
    return true;
  }
  if (_count >= _pruneAt) {
    Prune();
    _pruneAt = std::max<std::size_t>(16, 2 * _count);
  }
  if (const std::size_t i = Find(key); i != kNone) {
    _slots[i].pair = Pair{a, b};
    return true;
  }
  // At most three quarters used (removed slots count: they lengthen probes); grow when the live
  // pairs alone fill half, else rehash in place to clear the removed ones.
  if (4 * (_used + 1) > 3 * _slots.size()) {
    // With 16 slots and 12 used, a 13th triggers this (52 > 48): 12 live pairs grow the table to
    // 32, while 5 live ones keep it at 16.
    std::size_t size = std::max<std::size_t>(_slots.size(), 16);
    while (4 * (_count + 1) > 2 * size) size *= 2;
    Rehash(size);
  }
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = Mix(key) & mask;
  while (_slots[i].state == SlotState::Full) i = (i + 1) & mask;
  // Find has ruled out a duplicate, so the first slot that is not full will do. A Removed one is
  // already counted in _used.
  if (_slots[i].state == SlotState::Empty) ++_used;
  _slots[i] = Slot{key, Pair{a, b}, SlotState::Full};
  ++_count;
  return true;
}

bool IgnoredPairs::Contains(ObjectId a, ObjectId b) const {
  if (_count == 0 || a == b) return false;
  Order(a, b);
  const std::size_t i = Find(Key(a, b));
  return i != kNone && _slots[i].pair.lo == a && _slots[i].pair.hi == b;
}

void IgnoredPairs::Forget(ObjectId id) {
  if (_count == 0) return;
  for (std::size_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].state == SlotState::Full && (_slots[i].pair.lo == id || _slots[i].pair.hi == id)) Remove(i);
}

void IgnoredPairs::Prune() {
  for (std::size_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].state == SlotState::Full && (!IsAlive(_slots[i].pair.lo) || !IsAlive(_slots[i].pair.hi)))
      Remove(i);
}

}  // namespace cf
