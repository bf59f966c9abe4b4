#pragma once
// Layout groups arrange their active children: in a row, in a column, or in a
// grid. A LayoutElement on a child gives its sizes or takes it out of the
// layout; texts and images give their preferred sizes.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace engine::ui {

class RectTransform;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  static void Reflect(reflect::FieldList<RectOffset>& t) {
    t.Field("left", &RectOffset::left).Field("right", &RectOffset::right);
    t.Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
  }
};

// Minimum, preferred and flexible size along one axis.
struct LayoutSize {
  float min = 0, preferred = 0, flexible = 0;
};
LayoutSize GetLayoutSize(RectTransform* rt, Axis axis);

class LayoutElement : public Behaviour {
 public:
  bool ignoreLayout = false;
  // Negative: not set.
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Behaviour {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Places the children inside the group's current rect (the layout pass calls this).
  virtual void SetLayout(RectTransform* self) = 0;
  virtual LayoutSize CalculateSize(RectTransform* self, Axis axis) = 0;

 protected:
  // Active children with a rect that take part in the layout, in sibling order,
  // into a buffer the group keeps (a steady layout allocates nothing).
  const std::vector<RectTransform*>& LayoutChildren(RectTransform* self, std::vector<RectTransform*>& out) const;
  std::vector<RectTransform*> sizeChildren_, layoutChildren_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = false, childControlHeight = false;
  bool reverseArrangement = false;

  void SetLayout(RectTransform* self) override;
  LayoutSize CalculateSize(RectTransform* self, Axis axis) override;

 protected:
  virtual bool vertical() const = 0;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 protected:
  bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 protected:
  bool vertical() const override { return true; }
};

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  GridCorner startCorner = GridCorner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void SetLayout(RectTransform* self) override;
  LayoutSize CalculateSize(RectTransform* self, Axis axis) override;
  // Columns and rows for n children in a rect of the given width and height.
  Vector2Int GridSize(int n, Vector2 innerSize) const;
};

}  // namespace engine::ui
