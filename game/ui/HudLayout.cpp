#include "game/ui/HudLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"

namespace cf {

namespace {
// Probe spacing and reach in world units: finer than the thinnest wall a level uses (0.4).
constexpr float kProbeStep = 0.35f;
constexpr float kProbeRadius = 0.25f;
// A trigger wider and taller than this share of the view is an area (a field, a zone), not
// something drawn that the HUD would hide.
constexpr float kAreaShare = 0.6f;
// The level's frame: the side walls (tagged so by the level) and the strip of this share of the
// view's width at each side may lie under the HUD; what a player plays with stays inside.
constexpr float kSideStripShare = 0.04f;
constexpr const char* kFrameTag = "LevelFrame";
// A probe point under the element weighs more than all those of its margin (a few hundred at
// most); an overlap with an element placed before weighs more than any amount of level.
constexpr int kExactWeight = 1 << 12;
constexpr int kOverlapPenalty = 1 << 26;
// The camera is at rest when it moves less than this from one frame to the next (world units; a
// tenth of a pixel on a phone).
constexpr float kCameraStill = 0.002f;

bool Overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
UiRect Grow(const UiRect& r, float by) {
  return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}
}  // namespace

void HudPlacement::Describe(Fields<HudPlacement>& f) {
  f.Field("slots", &HudPlacement::slots)
      .Field("reserveWhileHidden", &HudPlacement::reserveWhileHidden)
      .Field("minSize", &HudPlacement::minSize);
}

void HudPlacement::Apply(int i) {
  RectTransform* r = Rect();
  if (!r || slots.empty()) return;
  i = std::clamp(i, 0, static_cast<int>(slots.size()) - 1);
  const Vec4& s = slots[static_cast<std::size_t>(i)];
  r->anchorMin = r->anchorMax = r->pivot = Vec2(s.x, s.y);
  r->anchoredPosition = Vec2(s.z, s.w);
  _current = i;
}

void HudLayout::Describe(Fields<HudLayout>& f) {
  f.Field("elements", &HudLayout::elements).Field("margin", &HudLayout::margin);
}

void HudLayout::Start() {
  _sizeSub = Screen::SizeChanged().Subscribe([this](int, int) { _rearrange = true; });
  Arrange();
}

void HudLayout::OnDestroy() {
  _sizeSub.Reset();
}

std::vector<int> HudLayout::Placement() const {
  std::vector<int> out;
  for (const Ref<HudPlacement>& e : elements) out.push_back(e ? e->Current() : -1);
  return out;
}

int HudLayout::CoveredPoints(const Camera& camera, const UiRect& screen) {
  const float depth = std::abs(camera.GetTransform().Position().z);
  const Vec3 a = camera.ScreenToWorldPoint(Vec3(screen.x, screen.y, depth));
  const Vec3 b = camera.ScreenToWorldPoint(Vec3(screen.x + screen.width, screen.y + screen.height, depth));
  const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
  const Vec3 v0 = camera.ViewportToWorldPoint(Vec3(0, 0, depth)),
             v1 = camera.ViewportToWorldPoint(Vec3(1, 1, depth));
  const float viewW = std::abs(v1.x - v0.x), viewH = std::abs(v1.y - v0.y);
  const Vec2 viewLo(std::min(v0.x, v1.x), std::min(v0.y, v1.y)),
      viewHi(std::max(v0.x, v1.x), std::max(v0.y, v1.y));
  const float strip = viewW * kSideStripShare;
  const float innerLo = viewLo.x + strip, innerHi = viewHi.x - strip;
  // What can cover the rectangle is found in one query first: every collider a probe could touch
  // overlaps the rectangle grown by the probe's reach. Mostly nothing does (the slot a layout takes
  // is a free one); otherwise only the probes within reach of such a collider are made.
  const auto counts = [&](const Collider2D& c, Vec2& mn, Vec2& mx) {
    // Falling things (balls) are everywhere for a moment; the path is what stays put.
    if (const Body2D* body = c.AttachedBody(); body && body->IsDynamic()) return false;
    if (c.GetObject()->CompareTag(kFrameTag)) return false;
    c.GetBounds(mn, mx);
    // What lies in the side strips or beyond the view is not covered.
    if (mx.x < innerLo || mn.x > innerHi || mx.y < viewLo.y || mn.y > viewHi.y) return false;
    return !(c.IsTrigger() && mx.x - mn.x > viewW * kAreaShare && mx.y - mn.y > viewH * kAreaShare);
  };
  constexpr std::size_t kNear = 64;
  std::array<Collider2D*, kNear> near{};
  std::array<Vec2, kNear> nearLo{}, nearHi{};
  const Vec2 reach(kProbeRadius + 0.01f);
  const std::array<Vec2, 4> box{lo - reach, Vec2(hi.x + reach.x, lo.y - reach.y), hi + reach,
                                Vec2(lo.x - reach.x, hi.y + reach.y)};
  const int found = Physics2D::OverlapPolygon(box, near, Physics2D::kAllLayers, true);
  // A full list may have left one out: then every probe is made.
  const bool all = found == static_cast<int>(kNear);
  std::size_t candidates = 0;
  for (int i = 0; i < found && !all; ++i) {
    Vec2 mn, mx;
    if (!counts(*near[static_cast<std::size_t>(i)], mn, mx)) continue;
    nearLo[candidates] = mn - reach;
    nearHi[candidates] = mx + reach;
    ++candidates;
  }
  if (!all && candidates == 0) return 0;
  const auto inReach = [&](float x, float y) {
    if (all) return true;
    for (std::size_t i = 0; i < candidates; ++i)
      if (x >= nearLo[i].x && x <= nearHi[i].x && y >= nearLo[i].y && y <= nearHi[i].y) return true;
    return false;
  };
  std::array<Collider2D*, 16> hits{};
  int covered = 0;
  for (float y = lo.y + kProbeStep * 0.5f; y < hi.y; y += kProbeStep)
    for (float x = lo.x + kProbeStep * 0.5f; x < hi.x; x += kProbeStep) {
      if (x < innerLo || x > innerHi || !inReach(x, y)) continue;
      const int n = Physics2D::OverlapCircle(Vec2(x, y), kProbeRadius, hits, Physics2D::kAllLayers, true);
      for (int i = 0; i < n; ++i) {
        Vec2 mn, mx;
        if (!counts(*hits[static_cast<std::size_t>(i)], mn, mx)) continue;
        ++covered;
        break;
      }
    }
  return covered;
}

int HudLayout::Choose(HudPlacement& element, std::vector<UiRect>& taken) {
  RectTransform* rect = element.Rect();
  Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  if (!rect || !canvas || element.slots.empty()) return -1;
  // Trying a slot moves the element: remember where it stands. It is measured at its resting
  // size (an element in the middle of a pop may be scaled right now).
  const Vec2 amin = rect->anchorMin, amax = rect->anchorMax, pivot = rect->pivot,
             pos = rect->anchoredPosition, sizeDelta = rect->sizeDelta;
  const int current = element._current;
  Transform& transform = element.GetTransform();
  const Vec3 scale = transform.LocalScale();
  transform.SetLocalScale(Vec3(1.0f));
  // Slots anchor at a point, so the size delta is the size.
  rect->sizeDelta = glm::max(sizeDelta, element.minSize);
  const Camera* camera = Camera::Main();
  const float grow = margin * canvas->ScaleFactor();
  int best = 0, bestScore = std::numeric_limits<int>::max();
  UiRect bestRect;  // exact: the margin is kept by the element placed later
  for (int i = 0; i < static_cast<int>(element.slots.size()); ++i) {
    element.Apply(i);
    const UiRect exact = rect->ScreenBounds(), r = Grow(exact, grow);
    // Nothing under the element itself comes first, then nothing under its margin.
    int score = camera ? CoveredPoints(*camera, exact) * kExactWeight + CoveredPoints(*camera, r) : 0;
    for (const UiRect& t : taken)
      if (Overlaps(r, t)) score += kOverlapPenalty;
    if (score < bestScore) {
      bestScore = score;
      best = i;
      bestRect = exact;
    }
    if (score == 0) break;
  }
  rect->anchorMin = amin;
  rect->anchorMax = amax;
  rect->pivot = pivot;
  rect->anchoredPosition = pos;
  rect->sizeDelta = sizeDelta;
  transform.SetLocalScale(scale);
  element._current = current;
  taken.push_back(bestRect);
  return best;
}

void HudLayout::Arrange() {
  // Level objects placed this frame reach their bodies at the next step; the probes need them now.
  Physics2D::SyncTransforms();
  std::vector<UiRect> taken;
  for (const Ref<HudPlacement>& ref : elements) {
    HudPlacement* e = ref.Get();
    if (!e || (!e->reserveWhileHidden && !e->GetObject()->ActiveInHierarchy())) continue;
    e->_planned = Choose(*e, taken);
  }
  ApplyPlanned();
  if (const Camera* cam = Camera::Main()) {
    _cameraAt = cam->GetTransform().Position();
    _cameraSize = cam->orthographicSize;
    _haveCamera = true;
  }
}

void HudLayout::ApplyPlanned() {
  _pending = false;
  for (const Ref<HudPlacement>& ref : elements) {
    HudPlacement* e = ref.Get();
    if (!e || e->_planned < 0 || e->_planned == e->_current) continue;
    if (e->busy && e->busy()) {
      _pending = true;
      continue;
    }
    e->Apply(e->_planned);
  }
}

void HudLayout::LateUpdate() {
  // The camera glides between chunks: the layout follows once it has come to rest. Its glide ends
  // in a slow creep, so it is at rest only when it has stopped from one frame to the next (a
  // creep of a few hundredths per frame is still the glide, not a new view each time).
  if (const Camera* cam = Camera::Main()) {
    const Vec3 at = cam->GetTransform().Position();
    const bool changed = !_haveCamera || glm::length(at - _cameraAt) > kCameraStill ||
                         std::abs(cam->orthographicSize - _cameraSize) > kCameraStill;
    _cameraAt = at;
    _cameraSize = cam->orthographicSize;
    _haveCamera = true;
    if (changed) {
      _moving = true;
      _stillFrames = 0;
    } else if (_moving && ++_stillFrames >= 2) {
      _moving = false;
      _rearrange = true;
    }
  }
  if (_moving) return;
  if (_rearrange) {
    _rearrange = false;
    Arrange();
  } else if (_pending) {
    ApplyPlanned();
  }
}

}  // namespace cf
