#pragma once
// Draws the publisher kit's stand-in ads in the window: while the kit shows an interstitial or a
// rewarded video, a full-screen card says so and counts down. Headless runs have no ads on screen.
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
