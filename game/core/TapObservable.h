#pragma once
// Mechanics the player taps (rotators, button movers, pins) tell whoever listens that they were
// touched: the tap hints of the tutorials wait for it. A mechanic either implements TapObservable
// itself or carries a TapObservableComponent and calls FireTap.
#include <functional>

#include "engine/scene/Component.h"

namespace cf {

class TapObservable {
 public:
  virtual ~TapObservable() = default;
  // Replaces the listener; an empty one clears it.
  virtual void SetOnTapListener(std::function<void()> listener) = 0;
};

class TapObservableComponent : public Component, public TapObservable {
 public:
  void SetOnTapListener(std::function<void()> listener) override { _listener = std::move(listener); }
  // Calls the listener, if there is one.
  void FireTap() {
    if (std::function<void()> fn = _listener) fn();
  }

 private:
  std::function<void()> _listener;
};

}  // namespace cf
