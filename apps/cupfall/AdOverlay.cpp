#include "apps/cupfall/AdOverlay.h"

#include <cmath>
#include <string>

#include <fmt/core.h>

#include "engine/platform/Screen.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/render/RenderPipeline.h"
#include "kit/Pluvio.h"

namespace cf::app {

namespace {
void CenteredText(DrawList2D& list, Font& font, const std::string& text, float size, float centerY,
                  const Color& c) {
  static TextLayout layout;  // reused: the overlay draws every frame an ad is up
  TextLayoutSettings s;
  s.size = size;
  s.alignment = TextAlignment::Center;
  LayoutText(font, text, s, layout);
  const float x = (static_cast<float>(Screen::Width()) - layout.size.x) * 0.5f;
  list.AddText(font, layout, Vec2(x, centerY + layout.size.y * 0.5f), c);
}
}  // namespace

AdOverlay::AdOverlay(RenderPipeline& pipeline) {
  _subscription = pipeline.BuildTopOverlay.Subscribe([](DrawList2D& list) {
    const PVAdPlaceholder* ad = Pluvio::CurrentAd();
    if (!ad) return;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    list.AddRect(ScreenRect{0, 0, w, h}, Color(0.07f, 0.08f, 0.16f, 0.96f));
    const float cardW = w * 0.8f, cardH = h * 0.28f;
    list.AddRect(ScreenRect{(w - cardW) * 0.5f, (h - cardH) * 0.5f, cardW, cardH},
                 Color(0.98f, 0.98f, 1.0f, 1.0f));
    std::shared_ptr<Font> font = Font::Default();
    if (!font) return;
    const float unit = h / 24.0f;
    const Color ink(0.17f, 0.23f, 0.55f, 1.0f);
    CenteredText(list, *font, ad->kind == PVAdKind::Rewarded ? "Rewarded video" : "Advertisement",
                 unit * 1.1f, h * 0.5f + unit * 1.2f, ink);
    const int seconds = static_cast<int>(std::ceil(ad->remainingSeconds));
    CenteredText(list, *font, fmt::format("back to the game in {}", seconds), unit * 0.7f,
                 h * 0.5f - unit * 0.8f, Color(0.35f, 0.40f, 0.72f, 1.0f));
  });
}

AdOverlay::~AdOverlay() = default;

}  // namespace cf::app
