#pragma once
// Synchronous multicast callbacks. Subscribing or unsubscribing while the event is being raised is
// safe: a subscriber added during a raise is first called by the next raise; one removed during a
// raise is not called again, even later in the same raise. Raising with no subscriber does nothing.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/ObjectId.h"

namespace cf {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  SubscriptionId Subscribe(Callback fn) { return Add(std::move(fn), ObjectId{}); }
  // The callback is skipped and dropped once `owner` (a scene object or component) is destroyed.
  SubscriptionId Subscribe(ObjectId owner, Callback fn) { return Add(std::move(fn), owner); }

  void Unsubscribe(SubscriptionId id) {
    for (Slot& s : _slots)
      if (s.id == id) s.alive = false;
    _dirty = true;
    Compact();
  }
  void Clear() {
    for (Slot& s : _slots) s.alive = false;
    _dirty = true;
    Compact();
  }

  void Raise(Args... args) {
    ++_raising;
    const std::size_t n = _slots.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!_slots[i].alive) continue;
      if (_slots[i].owner.IsSet() && !IsAlive(_slots[i].owner)) {
        _slots[i].alive = false;
        _dirty = true;
        continue;
      }
      // Copy: the callback may unsubscribe itself, and the vector may grow during the call.
      Callback fn = _slots[i].fn;
      fn(args...);
    }
    --_raising;
    Compact();
  }

  bool Empty() const {
    for (const Slot& s : _slots)
      if (s.alive) return false;
    return true;
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (const Slot& s : _slots) n += s.alive ? 1 : 0;
    return n;
  }

 private:
  struct Slot {
    SubscriptionId id;
    Callback fn;
    ObjectId owner;
    bool alive;
  };

  SubscriptionId Add(Callback fn, ObjectId owner) {
    const SubscriptionId id = ++_nextId;
    _slots.push_back(Slot{id, std::move(fn), owner, true});
    return id;
  }
  void Compact() {
    if (_raising > 0 || !_dirty) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < _slots.size(); ++r)
      if (_slots[r].alive) {
        if (w != r) _slots[w] = std::move(_slots[r]);
        ++w;
      }
    _slots.resize(w);
    _dirty = false;
  }

  std::vector<Slot> _slots;
  SubscriptionId _nextId = 0;
  int _raising = 0;
  bool _dirty = false;
};

}  // namespace cf
