/*
 * Draws the screens that lie over the game while an ad or a purchase is up, or while an ad is
 * being counted down. The constructor subscribes one callback to the pipeline's BuildTopOverlay;
 * when that fires, the callback asks the kit and the countdown popup what is showing, and adds
 * nothing if neither has anything. A current ad takes precedence over a countdown. The helpers
 * draw with y growing upwards from the bottom edge and scale their texts by a 24th of the screen's
 * height.
 */
#include "apps/cupfall/AdOverlay.h"

#include <cmath>
#include <string>

#include <fmt/core.h>

#include "engine/platform/Screen.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/render/RenderPipeline.h"
#include "game/services/PluvioInterstitialCirclePopup.h"
#include "kit/Pluvio.h"

namespace cf::app {

namespace {
// AddText is given the text's upper left corner, so half the measured width is taken off and half
// the height added: a 200 by 40 text centred on (270, 480) goes to (170, 500). A negative centerX
// means the middle of the screen.
void CenteredText(DrawList2D& list, Font& font, const std::string& text, float size, float centerY,
                  const Color& c, float centerX = -1.0f) {
  static TextLayout layout;  // reused: the overlay draws every frame an ad is up
  TextLayoutSettings s;
  s.size = size;
  s.alignment = TextAlignment::Center;
  LayoutText(font, text, s, layout);
  const float cx = centerX < 0.0f ? static_cast<float>(Screen::Width()) * 0.5f : centerX;
  list.AddText(font, layout, Vec2(cx - layout.size.x * 0.5f, centerY + layout.size.y * 0.5f), c);
}

// A ring from the top, clockwise, over `fill` (0..1) of the circle.
void Ring(DrawList2D& list, Vec2 centre, float inner, float outer, float fill, const Color& c) {
  constexpr int kSegments = 64;
  constexpr float kTau = 6.28318530718f;
  // Rounded up so that a started segment is drawn too: a fill of 0.51 gives 32.64 and so 33 quads.
  // A fill of 0 draws nothing.
  const int n = static_cast<int>(std::ceil(fill * kSegments));
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < n; ++i) {
    const float a0 = kTau * static_cast<float>(i) / kSegments;
    // The last quad stops at the fill itself, from 0.5 to 0.51 for a fill of 0.51, so the end
    // moves smoothly and not in steps of a 64th.
    const float a1 = kTau * std::fmin(static_cast<float>(i + 1) / kSegments, fill);
    // Sine for x and cosine for y put angle 0 at the top and turn clockwise as the angle grows.
    auto at = [&](float a, float r) { return Vec2(centre.x + r * std::sin(a), centre.y + r * std::cos(a)); };
    const Vec2 q[4] = {at(a0, inner), at(a1, inner), at(a0, outer), at(a1, outer)};
    list.AddQuad(q, uv, c);
  }
}

void DrawAd(DrawList2D& list, Font* font, const PVAdPlaceholder& ad, float w, float h) {
  const float unit = h / 24.0f;
  list.AddRect(ScreenRect{0, 0, w, h}, Color(0.07f, 0.08f, 0.16f, 0.96f));
  if (ad.kind == PVAdKind::StoreSheet) {
    // The store's own sheet slides up from the bottom: product, price, "confirming".
    const float sheetH = h * 0.34f;
    list.AddRect(ScreenRect{0, 0, w, sheetH}, Color(0.97f, 0.97f, 0.98f, 1.0f));
    list.AddRect(ScreenRect{w * 0.42f, sheetH - unit * 0.45f, w * 0.16f, unit * 0.18f},
                 Color(0.75f, 0.76f, 0.80f, 1.0f));
    if (!font) return;
    const Color ink(0.12f, 0.13f, 0.18f, 1.0f), soft(0.40f, 0.42f, 0.50f, 1.0f);
    CenteredText(list, *font, "Store (stand-in)", unit * 0.65f, sheetH - unit * 1.4f, soft);
    CenteredText(list, *font, ad.title, unit * 1.1f, sheetH - unit * 3.0f, ink);
    CenteredText(list, *font, ad.detail, unit * 0.9f, sheetH - unit * 4.5f, Color(0.10f, 0.45f, 0.25f, 1.0f));
    // Rounded up, so 2.3 seconds left reads 3 and the text shows 1 until the time is over.
    const int seconds = static_cast<int>(std::ceil(ad.remainingSeconds));
    CenteredText(list, *font, fmt::format("the store answers in {}", seconds), unit * 0.6f, unit * 1.3f,
                 soft);
    return;
  }
  const float cardW = w * 0.8f, cardH = h * 0.28f;
  list.AddRect(ScreenRect{(w - cardW) * 0.5f, (h - cardH) * 0.5f, cardW, cardH},
               Color(0.98f, 0.98f, 1.0f, 1.0f));
  if (!font) return;
  const Color ink(0.17f, 0.23f, 0.55f, 1.0f);
  CenteredText(list, *font, ad.kind == PVAdKind::Rewarded ? "Rewarded video" : "Advertisement", unit * 1.1f,
               h * 0.5f + unit * 1.2f, ink);
  const int seconds = static_cast<int>(std::ceil(ad.remainingSeconds));
  CenteredText(list, *font, fmt::format("back to the game in {}", seconds), unit * 0.7f,
               h * 0.5f - unit * 0.8f, Color(0.35f, 0.40f, 0.72f, 1.0f));
}

// The countdown before an interstitial: a dimmed game, a ring that empties, the seconds inside.
void DrawCountdown(DrawList2D& list, Font* font, const PluvioInterstitialCirclePopup& popup, float w,
                   float h) {
  const float unit = h / 24.0f;
  list.AddRect(ScreenRect{0, 0, w, h}, Color(0.0f, 0.0f, 0.0f, 0.55f));
  const Vec2 centre(w * 0.5f, h * 0.52f);
  // The shorter side sets the radius, so the ring fits upright and wide screens: 540 by 960 gives
  // 86.4 outside and 69.12 inside.
  const float outer = std::fmin(w, h) * 0.16f, inner = outer * 0.80f;
  Ring(list, centre, inner * 0.2f, inner, 1.0f, Color(0.10f, 0.12f, 0.22f, 1.0f));
  Ring(list, centre, inner, outer, 1.0f, Color(1.0f, 1.0f, 1.0f, 0.22f));
  // Drawn after the faint full ring, which stays visible as a track where this part no longer
  // reaches.
  Ring(list, centre, inner, outer, popup.Fill(), Color(1.0f, 0.80f, 0.20f, 1.0f));
  if (!font) return;
  CenteredText(list, *font, popup.Label(), unit * 1.6f, centre.y, Color(1, 1, 1, 1));
  CenteredText(list, *font, "Ad starts in", unit * 0.75f, centre.y + outer + unit * 1.0f, Color(1, 1, 1, 1));
}
}  // namespace

AdOverlay::AdOverlay(RenderPipeline& pipeline) {
  _subscription = pipeline.BuildTopOverlay.Subscribe([](DrawList2D& list) {
    const PVAdPlaceholder* ad = Pluvio::CurrentAd();
    const PluvioInterstitialCirclePopup* popup = PluvioInterstitialCirclePopup::Find();
    const bool countdown = popup && popup->IsShowing();
    if (!ad && !countdown) return;
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    // Holding the shared pointer here keeps the font alive while the raw pointer is in use below.
    std::shared_ptr<Font> font = Font::Default();
    if (ad)
      DrawAd(list, font.get(), *ad, w, h);
    else
      DrawCountdown(list, font.get(), *popup, w, h);
  });
}

AdOverlay::~AdOverlay() = default;

}  // namespace cf::app
