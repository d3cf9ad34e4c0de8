#pragma once
// Synchronous multicast callbacks, called in the order they subscribed.
//
//   class Hud : public Component {
//     Subscription _onScore;  // unsubscribes when the Hud goes
//     void Start() override { _onScore = game.OnScore.Subscribe([this](int s) { Show(s); }); }
//   };
//
// Subscribe returns a Subscription, and only that handle keeps the callback subscribed: destroying
// it (or calling Reset) unsubscribes, moving it hands the subscription on. Hold it in the object
// whose `this` the callback captures, so that the callback goes when that object goes. Either side
// may go first: a subscription that outlives its event does nothing when it is destroyed.
//
// Raising calls each callback where it is stored (no copy per call). Subscribing and unsubscribing
// while the event is being raised is safe: a subscriber added during a raise is first called by
// the next raise that starts after the outermost one ended; one removed during a raise is not
// called again, even later in the same raise, and its callback is destroyed only once the
// outermost raise returns, so a callback may drop its own subscription (or the object holding it)
// while it runs. Raising with no subscriber does nothing and allocates nothing. An event must not
// be destroyed by one of its own callbacks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cf {

using SubscriptionId = std::uint64_t;

namespace detail {
// What a Subscription sees of its event's list, so that the handle is one type for every event.
class EventSlots {
 public:
  virtual ~EventSlots() = default;
  virtual void Remove(SubscriptionId id) = 0;
  virtual bool Has(SubscriptionId id) const = 0;
};
}  // namespace detail

// Owns one subscription to one event. Empty when default-made, moved from, reset, or when its
// event was destroyed or cleared. Not copyable: a subscription has exactly one owner.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept
      : _slots(std::move(other._slots)), _id(std::exchange(other._id, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      _slots = std::move(other._slots);
      _id = std::exchange(other._id, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Unsubscribes now (during a raise: the callback is not called again).
  void Reset() {
    if (_id == 0) return;
    if (std::shared_ptr<detail::EventSlots> slots = _slots.lock()) slots->Remove(_id);
    _slots.reset();
    _id = 0;
  }
  // Still subscribed: the event exists and the callback has not been removed.
  bool Connected() const {
    if (_id == 0) return false;
    const std::shared_ptr<detail::EventSlots> slots = _slots.lock();
    return slots && slots->Has(_id);
  }

 private:
  template <class... Args>
  friend class Event;
  Subscription(std::weak_ptr<detail::EventSlots> slots, SubscriptionId id)
      : _slots(std::move(slots)), _id(id) {}

  std::weak_ptr<detail::EventSlots> _slots;
  SubscriptionId _id = 0;
};

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Subscription Subscribe(Callback fn) {
    if (!_slots) _slots = std::make_shared<Slots>();
    const SubscriptionId id = _slots->Add(std::move(fn));
    return Subscription(_slots, id);
  }

  void Raise(Args... args) {
    if (!_slots) return;
    Slots& s = *_slots;
    // Callbacks run in place: during the raise the list neither grows (new subscribers wait in
    // `pending`) nor shrinks (removals only mark), so the callback being called stays put.
    RaiseScope scope(s);
    const std::size_t n = s.live.size();
    for (std::size_t i = 0; i < n; ++i) {
      Slot& slot = s.live[i];
      if (slot.alive) slot.fn(args...);
    }
  }

  // Unsubscribes everyone; their subscriptions read as not connected.
  void Clear() {
    if (_slots) _slots->Clear();
  }
  bool Empty() const { return Count() == 0; }
  std::size_t Count() const { return _slots ? _slots->Count() : 0; }

 private:
  struct Slot {
    SubscriptionId id;
    Callback fn;
    bool alive;
  };

  class Slots final : public detail::EventSlots {
   public:
    SubscriptionId Add(Callback fn) {
      const SubscriptionId id = ++nextId;
      (raising > 0 ? pending : live).push_back(Slot{id, std::move(fn), true});
      return id;
    }
    void Remove(SubscriptionId id) override {
      for (std::size_t i = 0; i < pending.size(); ++i)
        if (pending[i].id == id) {
          Slot gone = std::move(pending[i]);  // dies after the list is whole again (see Settle)
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
          return;
        }
      for (std::size_t i = 0; i < live.size(); ++i)
        if (live[i].id == id && live[i].alive) {
          if (raising > 0) {
            live[i].alive = false;
            dirty = true;
            return;
          }
          Slot gone = std::move(live[i]);
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
          return;
        }
    }
    bool Has(SubscriptionId id) const override {
      for (const Slot& s : live)
        if (s.id == id) return s.alive;
      for (const Slot& s : pending)
        if (s.id == id) return true;
      return false;
    }
    void Clear() {
      std::vector<Slot> gone;
      gone.swap(pending);
      if (raising > 0) {
        for (Slot& s : live) s.alive = false;
        dirty = true;
      } else {
        gone.reserve(gone.size() + live.size());
        for (Slot& s : live) gone.push_back(std::move(s));
        live.clear();
      }
    }
    std::size_t Count() const {
      std::size_t n = pending.size();
      for (const Slot& s : live) n += s.alive ? 1 : 0;
      return n;
    }
    // After the outermost raise: drop what was removed during it, then take in the newcomers.
    // Dropping a callback destroys what it captured, which may subscribe or unsubscribe in turn,
    // so the list counts as raised while that happens and is settled again until nothing moves.
    void Settle() {
      ++raising;
      for (;;) {
        if (dirty) {
          dirty = false;
          std::size_t w = 0;
          for (std::size_t r = 0; r < live.size(); ++r) {
            if (!live[r].alive) {
              dropped.push_back(std::move(live[r]));
            } else {
              if (w != r) live[w] = std::move(live[r]);
              ++w;
            }
          }
          live.resize(w);
        }
        for (Slot& s : pending) live.push_back(std::move(s));
        pending.clear();
        if (dropped.empty()) break;
        dropped.clear();
        if (!dirty && pending.empty()) break;
      }
      --raising;
    }

    std::vector<Slot> live;
    std::vector<Slot> pending;
    std::vector<Slot> dropped;  // kept for its capacity
    SubscriptionId nextId = 0;
    int raising = 0;
    bool dirty = false;
  };

  // Keeps the raise count right even when a callback throws.
  struct RaiseScope {
    explicit RaiseScope(Slots& s) : slots(s) { ++slots.raising; }
    ~RaiseScope() {
      if (--slots.raising == 0) slots.Settle();
    }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;
    Slots& slots;
  };

  std::shared_ptr<Slots> _slots;
};

}  // namespace cf
