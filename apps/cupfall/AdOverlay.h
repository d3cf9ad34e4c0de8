#pragma once
// Draws the publisher kit's stand-in screens in the window: while the kit shows an interstitial or
// a rewarded video, a full-screen card says so and counts down; while a purchase is at the store,
// the store's sheet with the product and its price; while an interstitial is counted down, the
// countdown ring. Headless runs have none of them on screen.
#include "engine/events/Event.h"

namespace cf {
class RenderPipeline;
}

namespace cf::app {

class AdOverlay {
 public:
  explicit AdOverlay(RenderPipeline& pipeline);
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

 private:
  Subscription _subscription;
};

}  // namespace cf::app
