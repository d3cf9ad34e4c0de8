#pragma once
// A layout check for the promotion box: the promotion network asks for a box at least 140 of 320
// logical units wide, measured against the canvas's reference resolution. Recalculate writes what
// it found to `status` ("Ref 1440×2960 (override) | need ≥ 630 px | current 630×630 px | OK");
// with `increase` set a box found too small is grown to the size needed (`wasResized`). With
// `autoResizeOnAdd` it runs when the box is first switched on.
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace cf {

template <class T>
class Fields;

class PromoBoxResizer : public Component {
 public:
  static constexpr float MinLogicalSize = 140.0f;
  static constexpr float BaselineWidth = 320.0f;
  static constexpr const char* TAG = "[PromoBoxResizer]";

  bool autoResizeOnAdd = true;
  bool increase = true;
  bool overrideReferenceResolution = false;
  Vec2 overrideRes{1440.0f, 2960.0f};

  // Read-outs of the last Recalculate.
  Vec2 refRes{0.0f, 0.0f};
  std::string refSource;
  float minPx = 0.0f;
  std::string status;
  bool wasResized = false;

  static void Describe(Fields<PromoBoxResizer>& f);
  void Awake() override;
  void Recalculate();
};

}  // namespace cf
