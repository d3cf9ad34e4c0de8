/*
 * Checks the box's laid-out size against a minimum that scales with the reference width, and grows
 * the box when allowed. Recalculate picks a reference resolution, derives the needed pixels,
 * measures, optionally enlarges, measures again and leaves the findings in the public read-out
 * fields.
 */
#include "game/services/PromoBoxResizer.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace cf {

void PromoBoxResizer::Describe(Fields<PromoBoxResizer>& f) {
  f.Field("autoResizeOnAdd", &PromoBoxResizer::autoResizeOnAdd)
      .Field("increase", &PromoBoxResizer::increase)
      .Field("overrideReferenceResolution", &PromoBoxResizer::overrideReferenceResolution)
      .Field("overrideRes", &PromoBoxResizer::overrideRes);
}

void PromoBoxResizer::Awake() {
  if (autoResizeOnAdd) Recalculate();
}

void PromoBoxResizer::Recalculate() {
  // Cleared before the early return, so a failed check does not keep an older result; refRes,
  // refSource and minPx do keep theirs.
  wasResized = false;
  RectTransform* rect = GetComponent<RectTransform>();
  if (!rect) {
    status = "RectTransform not found";
    Log::Warning(fmt::format("{} {}: {}", TAG, GetObject()->Name(), status));
    return;
  }
  const Canvas* canvas = rect->GetCanvas();
  if (overrideReferenceResolution) {
    refRes = overrideRes;
    refSource = "override";
  } else if (canvas && canvas->scaleMode == Canvas::ScaleMode::ScaleWithScreenSize) {
    refRes = canvas->referenceResolution;
    refSource = "CanvasScaler on " + canvas->GetObject()->Name();
  } else {
    refRes = Vec2(1440.0f, 2960.0f);
    refSource = "fallback (1440×2960)";
  }
  // A reference width of 1440 gives 1440 × 140 / 320 = 630; 1080 gives 472.5, which the rounding
  // below turns into 473.
  minPx = refRes.x * MinLogicalSize / BaselineWidth;
  // A quarter pixel of slack either way: a box laid out at 629.8 counts as 630.
  const int needed = static_cast<int>(std::ceil(minPx - 0.25f));
  Vec2 size = rect->Size();
  int width = static_cast<int>(std::floor(size.x + 0.25f));
  int height = static_cast<int>(std::floor(size.y + 0.25f));
  bool tooSmall = width < needed || height < needed;
  if (tooSmall && increase) {
    // Each axis grows by its own shortfall: 600×700 against 630 adds 30 to the width and nothing
    // to the height.
    const Vec2 grow(std::max(0.0f, static_cast<float>(needed) - size.x),
                    std::max(0.0f, static_cast<float>(needed) - size.y));
    rect->sizeDelta += grow;
    // Measured again so the status and the warning describe the box after growing.
    size = rect->Size();
    width = static_cast<int>(std::floor(size.x + 0.25f));
    height = static_cast<int>(std::floor(size.y + 0.25f));
    tooSmall = width < needed || height < needed;
    wasResized = true;
  }
  status = fmt::format("Ref {0}×{1} ({2}) | need ≥ {3} px | current {4}×{5} px | {6}",
                       static_cast<int>(refRes.x), static_cast<int>(refRes.y), refSource, needed, width,
                       height, tooSmall ? "TOO SMALL" : "OK");
  if (tooSmall) Log::Warning(fmt::format("{} {}", TAG, status));
}

}  // namespace cf
