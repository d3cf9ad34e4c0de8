#pragma once
// Layout of children: a vertical or horizontal list, or a grid. A layout group places the
// active children of its object (those without LayoutElement.ignoreLayout) every canvas pass,
// anchoring each at the group's top-left corner. With `fitContent` the group also sizes its own
// rectangle along its flow to what its children take (a scroll view's content grows with its list).
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace cf {

template <class T>
class Fields;

// Sizes a child asks of its layout group (negative: not set).
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  static void Describe(Fields<LayoutElement>& f);
};

class LayoutGroup : public Component {
 public:
  Vec4 padding{0.0f};  // left, right, top, bottom
  Text::Anchor childAlignment = Text::Anchor::UpperLeft;
  bool fitContent = false;

  static void Describe(Fields<LayoutGroup>& f);
  // Places the children (the canvas pass calls it; callable after changes).
  virtual void Apply() = 0;

 protected:
  // The children that take part, in sibling order.
  void Children(std::vector<RectTransform*>& out) const;
  // Puts a child's rectangle at (x, y) from the group's top-left corner (y down), with a size.
  static void Place(RectTransform& child, const RectTransform& group, float x, float yDown, Vec2 size);
  static Vec2 PreferredSize(const RectTransform& child);
  static Vec2 Flexible(const RectTransform& child);
  std::vector<RectTransform*> _scratch;
};

// One row (horizontal) or column (vertical).
class ListLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  bool childControlWidth = false;   // set the children's widths
  bool childControlHeight = false;  // set the children's heights
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  static void Describe(Fields<ListLayoutGroup>& f);
  void Apply() override;

 protected:
  explicit ListLayoutGroup(bool vertical) : _vertical(vertical) {}
  bool _vertical;
};

class VerticalLayoutGroup : public ListLayoutGroup {
 public:
  VerticalLayoutGroup() : ListLayoutGroup(true) {}
  static void Describe(Fields<VerticalLayoutGroup>& f);
};

class HorizontalLayoutGroup : public ListLayoutGroup {
 public:
  HorizontalLayoutGroup() : ListLayoutGroup(false) {}
  static void Describe(Fields<HorizontalLayoutGroup>& f);
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{0.0f};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  static void Describe(Fields<GridLayoutGroup>& f);
  void Apply() override;
  // Columns and rows the grid uses for `count` children.
  void GridSize(int count, int& columns, int& rows) const;
};

}  // namespace cf
