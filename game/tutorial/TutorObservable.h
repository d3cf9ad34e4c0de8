#pragma once
// A tutorial hint that others can wait for: a tracing hand chained behind a tap hint starts when
// the tap hint reports that its mechanic was touched, and the hand of a second line starts when
// the player has drawn the first.
#include <functional>

namespace cf {

class TutorObservable {
 public:
  virtual ~TutorObservable() = default;
  // Replaces the listener called once the hint is completed; an empty one clears it.
  virtual void SetOnCompleteListener(std::function<void()> listener) = 0;
  // Completed already (or learnt in an earlier level): nothing to wait for.
  virtual bool IsCompleted() const = 0;
};

}  // namespace cf
