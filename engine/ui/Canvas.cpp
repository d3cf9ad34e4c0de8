/*
 * Flattens the object tree under a root canvas into a back-to-front list of graphics, and answers
 * hit tests from that list. UpdateLayout walks the tree depth first, handing each object its
 * parent's matrix, rectangle, group alpha, raycast flag and clip, so what one sibling changes does
 * not reach the next. Rectangles stay in canvas units and clips in screen pixels, with ScaleFactor
 * linking the two. Raycast reads what the last UpdateLayout stored, so refresh the layout after
 * the tree changes. The group helpers walk the other way, from an object up through its ancestors.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiEnumNames.h"
#include "engine/ui/UiRenderer.h"

namespace cf {

namespace {
Vec2 PlatformScreenSize() {
  return Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
}
UiRect PlatformSafeArea() {
  const ScreenRect r = Screen::SafeArea();
  return UiRect{r.x, r.y, r.width, r.height};
}
}  // namespace

void Canvas::Describe(Fields<Canvas>& f) {
  f.Field("scaleMode", &Canvas::scaleMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("sortingOrder", &Canvas::sortingOrder);
}

void Canvas::SetScreen(Vec2 size, UiRect safeArea) {
  _hasScreen = true;
  // At least one pixel per side keeps the logarithms in ScaleFactor finite, and so the division in
  // Rect too.
  _screenSize = glm::max(size, Vec2(1.0f));
  _safeArea = safeArea;
}

Vec2 Canvas::ScreenSize() const {
  return _hasScreen ? _screenSize : PlatformScreenSize();
}
UiRect Canvas::SafeArea() const {
  return _hasScreen ? _safeArea : PlatformSafeArea();
}

float Canvas::ScaleFactor() const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  const Vec2 screen = ScreenSize();
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  // Working in logarithms makes a doubled width and a halved height cancel out at a match of 0.5.
  // For a 2160x1920 screen and a 1080x1920 reference, lw is 1 and lh is 0, so a match of 0.5 gives
  // 2^0.5, about 1.41.
  const float lw = std::log2(screen.x / referenceResolution.x);
  const float lh = std::log2(screen.y / referenceResolution.y);
  const float m = math::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

UiRect Canvas::Rect() const {
  // Only the matched axis keeps its reference length: a 1080x2400 screen with a 1080x1920
  // reference and match 0 has factor 1 and a 1080x2400 rectangle.
  const Vec2 size = ScreenSize() / ScaleFactor();
  return UiRect{0, 0, size.x, size.y};
}

UiRect Canvas::SafeAreaInCanvasUnits() const {
  const UiRect s = SafeArea();
  const float k = 1.0f / ScaleFactor();
  return UiRect{s.x * k, s.y * k, s.width * k, s.height * k};
}

bool Canvas::IsRootCanvas() const {
  // Starts at the parent, so the canvas does not find itself.
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (t->GetObject()->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::OnEnable() {
  if (!GetScene()) return;
  EventSystem::Of(*GetScene()).AddCanvas(this);
  GetScene()->System<UiRenderer>();  // draws the canvases over the world
}

void Canvas::OnDisable() {
  if (GetScene())
    if (auto* es = GetScene()->FindSystem<EventSystem>()) es->RemoveCanvas(this);
}

void Canvas::UpdateLayout() {
  // Cleared before the root test, so a canvas moved under another one drops its old items and
  // stops answering raycasts.
  _items.clear();
  if (!IsRootCanvas()) return;
  const UiRect root = Rect();
  Visit(GetTransform(), Mat3(1.0f), root, 1.0f, true, false, UiRect{});
}

void Canvas::Visit(Transform& t, const Mat3& parentToCanvas, const UiRect& parentRect, float alpha,
                   bool blocks, bool clipped, UiRect clip) {
  SceneObject* o = t.GetObject();
  // Returning here skips the whole subtree, whose cached rectangles keep their earlier values.
  if (!o->ActiveInHierarchy() || o->IsDestroying()) return;
  for (const auto& c : o->Components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->Enabled()) continue;
    // An inherited alpha of 0.5 and a group alpha of 0.8 give 0.4, or 0.8 when the group ignores
    // its parents.
    if (g->ignoreParentGroups) {
      alpha = g->alpha;
      blocks = g->blocksRaycasts;
    } else {
      alpha *= g->alpha;
      blocks = blocks && g->blocksRaycasts;
    }
  }
  // An object without a RectTransform adds no items and passes its parent's frame on to its
  // children unchanged.
  Mat3 toCanvas = parentToCanvas;
  UiRect rect = parentRect;
  RectTransform* rt = o->GetComponent<RectTransform>();
  // A canvas below this one draws as part of it.
  const bool isRoot = &t == &GetTransform();
  if (rt) {
    // Must run before the recursion below, which computes the children's rectangles.
    if (auto* lg = o->GetComponent<LayoutGroup>(); lg && lg->Enabled()) lg->Apply();
    if (isRoot) {
      rt->_cachedToCanvas = Mat3(1.0f);
      rt->_cachedRect = parentRect;
    } else {
      RectTransform::Frame pf{parentToCanvas, parentRect};
      RectTransform::Frame f = rt->ChildFrame(pf);
      rt->_cachedToCanvas = f.toCanvas;
      rt->_cachedRect = f.rect;
    }
    toCanvas = rt->_cachedToCanvas;
    rect = rt->_cachedRect;
  }
  const float scale = ScaleFactor();
  if (rt) {
    for (const auto& c : o->Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      // Pushed before the children are visited, so a parent draws behind them, and before the mask
      // below, so a mask does not clip graphics on its own object.
      if (!g || !g->Enabled() || g->IsDestroying()) continue;
      _items.push_back(Item{g, alpha, blocks, clipped, clip});
    }
    if (auto* mask = o->GetComponent<RectMask>(); mask && mask->Enabled()) {
      Vec2 mn(1e30f), mx(-1e30f);
      // All four corners are needed because rotation can make any of them the extreme: a 100-unit
      // square turned by 45 degrees has bounds about 141 wide.
      const Vec2 corners[4] = {
          rect.Min(), {rect.x + rect.width, rect.y}, {rect.x, rect.y + rect.height}, rect.Max()};
      for (const Vec2& p : corners) {
        const Vec2 s = ui::Apply(toCanvas, p) * scale;
        mn = glm::min(mn, s);
        mx = glm::max(mx, s);
      }
      const UiRect own = UiRect::FromMinMax(mn, mx);
      clip = clipped ? clip.Intersect(own) : own;
      clipped = true;
    }
  }
  for (Transform* child : t.Children()) Visit(*child, toCanvas, rect, alpha, blocks, clipped, clip);
}

Graphic* Canvas::Raycast(Vec2 screen) const {
  // Runs backwards because later items draw on top. Items hold raw pointers, so the list must be
  // newer than the destruction of any graphic in it.
  for (std::size_t i = _items.size(); i-- > 0;) {
    const Item& it = _items[i];
    if (!it.graphic->raycastTarget || !it.blocks) continue;
    if (it.clipped && !it.clip.Contains(screen)) continue;
    if (it.graphic->HitTest(screen)) return it.graphic;
  }
  return nullptr;
}

void CanvasGroup::Describe(Fields<CanvasGroup>& f) {
  f.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace ui {

float GroupAlpha(const SceneObject* obj) {
  float a = 1.0f;
  for (const Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
    bool stop = false;
    for (const auto& c : t->GetObject()->Components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->Enabled()) {
        a *= g->alpha;
        stop = stop || g->ignoreParentGroups;
      }
    // Tested after the object's own groups, so the group that ignores its parents still counts:
    // 0.5 below such a group of 0.8 gives 0.4, whatever lies above.
    if (stop) break;
  }
  return a;
}

bool GroupsInteractable(const SceneObject* obj) {
  for (const Transform* t = obj ? &obj->GetTransform() : nullptr; t; t = t->Parent()) {
    bool stop = false;
    for (const auto& c : t->GetObject()->Components())
      if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->Enabled()) {
        if (!g->interactable) return false;
        stop = stop || g->ignoreParentGroups;
      }
    if (stop) break;
  }
  return true;
}

}  // namespace ui
}  // namespace cf
