/*
 * Computes the size and position of a layout group's children, for lists and grids. Apply gathers
 * the children into _scratch, works out the space they need, resizes the group's own rectangle if
 * asked to, and hands each child to Place, which writes its RectTransform. Positions run down from
 * the group's top-left corner until Place turns them into y-up anchored positions. Rectangles are
 * recomputed on each read, so Apply reads the group's size again after changing it.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/UiEnumNames.h"

namespace cf {

namespace {
// Alignment fractions of an anchor: across (left 0, centre 0.5, right 1) and down (upper 0 ...).
float AlignX(Text::Anchor a) {
  // The anchors are numbered row by row in threes, so the remainder is the column and the quotient
  // the row: MiddleRight is 5, giving 1.0 across and 0.5 down.
  return 0.5f * static_cast<float>(static_cast<int>(a) % 3);
}
float AlignY(Text::Anchor a) {
  return 0.5f * static_cast<float>(static_cast<int>(a) / 3);
}
}  // namespace

void LayoutElement::Describe(Fields<LayoutElement>& f) {
  f.Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Field("minWidth", &LayoutElement::minWidth)
      .Field("minHeight", &LayoutElement::minHeight)
      .Field("preferredWidth", &LayoutElement::preferredWidth)
      .Field("preferredHeight", &LayoutElement::preferredHeight)
      .Field("flexibleWidth", &LayoutElement::flexibleWidth)
      .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void LayoutGroup::Describe(Fields<LayoutGroup>& f) {
  f.Field("padding", &LayoutGroup::padding)
      .Field("childAlignment", &LayoutGroup::childAlignment)
      .Field("fitContent", &LayoutGroup::fitContent);
}

void LayoutGroup::Children(std::vector<RectTransform*>& out) const {
  out.clear();
  for (Transform* t : GetTransform().Children()) {
    SceneObject* o = t->GetObject();
    if (!o->ActiveSelf() || o->IsDestroying()) continue;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) continue;
    // A disabled LayoutElement has no say, so its child still takes part.
    if (auto* le = o->GetComponent<LayoutElement>(); le && le->Enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
}

// Both anchors go to one point, so sizeDelta is the full size whatever the parent's size. The
// anchored position locates the pivot, not the corner: x 10, yDown 20, size 100 by 50 and a
// centred pivot give (60, -45).
void LayoutGroup::Place(RectTransform& child, const RectTransform&, float x, float yDown, Vec2 size) {
  child.anchorMin = child.anchorMax = Vec2(0.0f, 1.0f);
  child.sizeDelta = size;
  child.anchoredPosition = Vec2(x + child.pivot.x * size.x, -(yDown + (1.0f - child.pivot.y) * size.y));
}

// Later steps override earlier ones: current size, then text, then preferred size, with the
// minimum as a floor. Zero counts as set, negative does not; preferred 80 with minimum 120 gives
// 120.
Vec2 LayoutGroup::PreferredSize(const RectTransform& child) {
  Vec2 s = child.Size();
  // A text asks for the room its words take (on one line, or wrapped at its current width).
  if (auto* text = child.GetComponent<Text>(); text && text->Enabled()) s = text->PreferredSize(s.x);
  if (auto* le = child.GetComponent<LayoutElement>(); le && le->Enabled()) {
    if (le->preferredWidth >= 0) s.x = le->preferredWidth;
    if (le->preferredHeight >= 0) s.y = le->preferredHeight;
    if (le->minWidth >= 0) s.x = std::max(s.x, le->minWidth);
    if (le->minHeight >= 0) s.y = std::max(s.y, le->minHeight);
  }
  return s;
}

Vec2 LayoutGroup::Flexible(const RectTransform& child) {
  Vec2 f(0.0f);
  if (auto* le = child.GetComponent<LayoutElement>(); le && le->Enabled()) {
    if (le->flexibleWidth > 0) f.x = le->flexibleWidth;
    if (le->flexibleHeight > 0) f.y = le->flexibleHeight;
  }
  return f;
}

// ---- lists ----

void ListLayoutGroup::Describe(Fields<ListLayoutGroup>& f) {
  f.Inherit<LayoutGroup>()
      .Field("spacing", &ListLayoutGroup::spacing)
      .Field("childControlWidth", &ListLayoutGroup::childControlWidth)
      .Field("childControlHeight", &ListLayoutGroup::childControlHeight)
      .Field("childForceExpandWidth", &ListLayoutGroup::childForceExpandWidth)
      .Field("childForceExpandHeight", &ListLayoutGroup::childForceExpandHeight);
}
void VerticalLayoutGroup::Describe(Fields<VerticalLayoutGroup>& f) {
  f.Inherit<ListLayoutGroup>();
}
void HorizontalLayoutGroup::Describe(Fields<HorizontalLayoutGroup>& f) {
  f.Inherit<ListLayoutGroup>();
}

// Goes over the children twice: first to add up lengths and flexible weights, then to place each
// child with its share of the spare room. Index a is the main axis and b the cross axis, so one
// body serves both directions.
void ListLayoutGroup::Apply() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  Children(_scratch);
  const int a = _vertical ? 1 : 0;  // the axis the list runs along
  const int b = 1 - a;
  const bool controlMain = _vertical ? childControlHeight : childControlWidth;
  const bool controlCross = _vertical ? childControlWidth : childControlHeight;
  const bool expandMain = _vertical ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = _vertical ? childForceExpandWidth : childForceExpandHeight;
  const Vec2 pad(padding.x + padding.y, padding.z + padding.w);  // total horizontal, total vertical

  UiRect rect = self->LocalRect();
  const std::size_t n = _scratch.size();
  // Along the flow a child takes its preferred size when the group controls it, else its own.
  float total = 0.0f, flexSum = 0.0f;
  for (RectTransform* c : _scratch) {
    total += controlMain ? PreferredSize(*c)[a] : c->Size()[a];
    if (controlMain) flexSum += std::max(Flexible(*c)[a], expandMain ? 1.0f : 0.0f);
  }
  // Spacing lies only between children; the test on n keeps the unsigned n - 1 from wrapping round
  // for an empty list.
  total += spacing * static_cast<float>(n > 0 ? n - 1 : 0);
  // Fitting makes the available length equal the total, so apart from rounding nothing is left to
  // share out or align.
  if (fitContent) {
    self->SetSizeWithCurrentAnchors(a, total + pad[a]);
    rect = self->LocalRect();
  }
  const float avail = rect.Size()[a] - pad[a];
  const float cross = rect.Size()[b] - pad[b];
  // Only spare room is shared. When the children need more than there is, extra stays 0 and they
  // run past the end instead of shrinking.
  const float extra = controlMain && flexSum > 0.0f ? std::max(0.0f, avail - total) : 0.0f;
  const float used = total + extra;
  const float alignMain = _vertical ? AlignY(childAlignment) : AlignX(childAlignment);
  const float alignCross = _vertical ? AlignX(childAlignment) : AlignY(childAlignment);
  float pos = std::max(0.0f, avail - used) * alignMain;
  for (RectTransform* c : _scratch) {
    const Vec2 pref = PreferredSize(*c);
    Vec2 size = c->Size();
    if (controlMain) {
      const float flex = std::max(Flexible(*c)[a], expandMain ? 1.0f : 0.0f);
      // With 100 units spare and weights 1 and 3, the children gain 25 and 75. The weight must
      // follow the same rule as in the first pass, or the shares would not add up to extra.
      size[a] = pref[a] + (flexSum > 0.0f ? extra * flex / flexSum : 0.0f);
    }
    if (controlCross) size[b] = expandCross ? cross : std::min(pref[b], cross);
    const float crossPos = std::max(0.0f, cross - size[b]) * alignCross;
    if (_vertical)
      Place(*c, *self, padding.x + crossPos, padding.z + pos, size);
    else
      Place(*c, *self, padding.x + pos, padding.z + crossPos, size);
    pos += size[a] + spacing;
  }
}

// ---- grid ----

void GridLayoutGroup::Describe(Fields<GridLayoutGroup>& f) {
  f.Inherit<LayoutGroup>()
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("startCorner", &GridLayoutGroup::startCorner)
      .Field("startAxis", &GridLayoutGroup::startAxis)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

// A count of 0 is treated as 1, so an empty grid still has a column and a row and a fitted one
// keeps room for a cell. The divisions round up: 7 children in 3 columns take 3 rows.
void GridLayoutGroup::GridSize(int count, int& columns, int& rows) const {
  auto* self = GetComponent<RectTransform>();
  const Vec2 size = self ? self->Size() : Vec2(0.0f);
  const int fixed = std::max(1, constraintCount);
  const int n = std::max(count, 1);
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = fixed;
      rows = (n + columns - 1) / columns;
      return;
    case Constraint::FixedRowCount:
      rows = fixed;
      columns = (n + rows - 1) / rows;
      return;
    case Constraint::Flexible:
      break;
  }
  // A fitted flexible grid counts columns from its width even with a vertical start axis, because
  // its height is the result and can't also be the input.
  if (startAxis == Axis::Horizontal || fitContent) {
    const float w = size.x - padding.x - padding.y + spacing.x;
    // The last cell has no spacing after it, so w includes one extra: width 320 without padding,
    // cells of 100 and spacing 10 give 330 / 110 = 3. The small addition keeps rounding errors
    // from losing a column on an exact fit.
    columns = std::max(1, static_cast<int>(std::floor(w / std::max(1e-3f, cellSize.x + spacing.x) + 1e-4f)));
    columns = std::min(columns, n);
    rows = (n + columns - 1) / columns;
  } else {
    const float h = size.y - padding.z - padding.w + spacing.y;
    rows = std::max(1, static_cast<int>(std::floor(h / std::max(1e-3f, cellSize.y + spacing.y) + 1e-4f)));
    rows = std::min(rows, n);
    columns = (n + rows - 1) / rows;
  }
}

void GridLayoutGroup::Apply() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  Children(_scratch);
  const int n = static_cast<int>(_scratch.size());
  int columns = 1, rows = 1;
  GridSize(n, columns, rows);
  const float cols = static_cast<float>(columns), rws = static_cast<float>(rows);
  const Vec2 gridSize(cols * cellSize.x + (cols - 1) * spacing.x, rws * cellSize.y + (rws - 1) * spacing.y);
  if (fitContent) {
    // Rows grow downwards (or columns sideways when the rows are fixed).
    if (constraint == Constraint::FixedRowCount)
      self->SetSizeWithCurrentAnchors(0, gridSize.x + padding.x + padding.y);
    else
      self->SetSizeWithCurrentAnchors(1, gridSize.y + padding.z + padding.w);
  }
  const Vec2 size = self->Size();
  const Vec2 avail(size.x - padding.x - padding.y, size.y - padding.z - padding.w);
  // Alignment moves the grid as one block, so a part-filled last row is not aligned on its own.
  const Vec2 offset(std::max(0.0f, avail.x - gridSize.x) * AlignX(childAlignment),
                    std::max(0.0f, avail.y - gridSize.y) * AlignY(childAlignment));
  for (int i = 0; i < n; ++i) {
    int col, row;
    if (startAxis == Axis::Horizontal) {
      col = i % columns;
      row = i / columns;
    } else {
      row = i % rows;
      col = i / rows;
    }
    // Another start corner mirrors the index: of 3 columns, 0 becomes 2.
    if (startCorner == Corner::UpperRight || startCorner == Corner::LowerRight) col = columns - 1 - col;
    if (startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight) row = rows - 1 - row;
    Place(*_scratch[static_cast<std::size_t>(i)], *self,
          padding.x + offset.x + static_cast<float>(col) * (cellSize.x + spacing.x),
          padding.z + offset.y + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
  }
}

}  // namespace cf
