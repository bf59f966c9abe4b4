/*
 * Works out how much room UI rects ask for and places children in rows, columns or grids; two
 * fitters size a rect from its content or its aspect ratio. Sizes are gathered upwards:
 * GetLayoutSize asks a group's CalculateSize, which can ask GetLayoutSize for each child.
 * Placement goes downwards: SetLayout reads the group's cached rect, so that has to be settled
 * first, and writes each child's inset and size. The two steps use separate child lists, because a
 * row or column's SetLayout calls CalculateSize while its own list is still needed.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// An enabled group decides the size and the graphics are then not asked; otherwise the largest
// preferred size among the enabled graphics counts. A LayoutElement overrides either result value
// by value. Its negative values mean "not set", so 0 is a real override.
LayoutSize GetLayoutSize(RectTransform* rt, Axis axis) {
  const int i = static_cast<int>(axis);
  LayoutSize s;
  SceneObject* o = rt->gameObject();
  if (auto* g = o->GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) {
    s = g->CalculateSize(rt, axis);
  } else {
    for (auto* gr : rt->parts().graphics)
      if (gr->isActiveAndEnabled()) s.preferred = std::max(s.preferred, gr->preferredSize()[i]);
  }
  if (auto* e = o->GetComponent<LayoutElement>(); e && e->isActiveAndEnabled()) {
    const float mn = i == 0 ? e->minWidth : e->minHeight;
    const float pr = i == 0 ? e->preferredWidth : e->preferredHeight;
    const float fl = i == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  // Keeps preferred from falling below min, which the clamp in SetLayout relies on: a min of 50
  // with a preferred of 30 gives 50.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// Fills the caller's vector and returns that same vector, so the result lasts only until it is
// filled again. A child is left out when it is inactive, has no RectTransform, or has an enabled
// LayoutElement that ignores layout.
const std::vector<RectTransform*>& LayoutGroup::LayoutChildren(RectTransform* self,
                                                               std::vector<RectTransform*>& out) const {
  out.clear();
  for (Transform* c : self->transform()->children()) {
    SceneObject* o = c->gameObject();
    if (!o->activeInHierarchy()) continue;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* e = o->GetComponent<LayoutElement>(); e && e->isActiveAndEnabled() && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

namespace {

// Sets one axis of a child from the parent's top-left: inset from the left (x) or the top (y).
void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  child->SetInsetAndSizeFromParentEdge(axis == 0 ? Edge::Left : Edge::Top, pos, size);
}

float CurrentSize(RectTransform* rt, int axis) { return rt->rect().size()[axis]; }

}  // namespace

// Along the group's direction the children's sizes and gaps add up; across it the largest child
// decides. Padding is part of min and preferred in both cases, so callers compare the result with
// the whole rect and not its inside.
LayoutSize HorizontalOrVerticalLayoutGroup::CalculateSize(RectTransform* self, Axis axis) {
  const int a = static_cast<int>(axis);
  // True for y in a vertical group and for x in a horizontal one.
  const bool along = (a == 1) == vertical();
  const bool control = a == 0 ? childControlWidth : childControlHeight;
  const bool expand = a == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float pad = a == 0 ? padding.horizontal() : padding.vertical();
  LayoutSize total{pad, pad, 0};
  const auto& children = LayoutChildren(self, sizeChildren_);
  for (size_t k = 0; k < children.size(); ++k) {
    // A child whose size the group does not control reports its current size as both min and
    // preferred, so it is neither squeezed nor grown.
    LayoutSize c = control ? GetLayoutSize(children[k], axis)
                           : LayoutSize{CurrentSize(children[k], a), CurrentSize(children[k], a), 0};
    // Force expand gives each child at least one share of the spare space, and a larger flexible
    // value of its own still counts.
    if (expand) c.flexible = std::max(c.flexible, 1.f);
    if (along) {
      // The gap is added before every child but the first: padding of 10, spacing of 5 and three
      // children of 20 make 80.
      total.min += c.min + (k > 0 ? spacing : 0);
      total.preferred += c.preferred + (k > 0 ? spacing : 0);
      total.flexible += c.flexible;
    } else {
      total.min = std::max(total.min, c.min + pad);
      total.preferred = std::max(total.preferred, c.preferred + pad);
      total.flexible = std::max(total.flexible, c.flexible);
    }
  }
  total.preferred = std::max(total.preferred, total.min);
  return total;
}

// Handles the two axes in turn: across the group each child is sized and aligned alone, along it
// the children share the space through slots. The reversal changes only the order of placement,
// since the totals do not depend on order.
void HorizontalOrVerticalLayoutGroup::SetLayout(RectTransform* self) {
  LayoutChildren(self, layoutChildren_);
  std::vector<RectTransform*>& children = layoutChildren_;
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  const Rect r = self->cachedRect();
  const Vector2 align = AnchorFraction(childAlignment);
  for (int a = 0; a < 2; ++a) {
    const bool along = (a == 1) == vertical();
    const bool control = a == 0 ? childControlWidth : childControlHeight;
    const bool expand = a == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float padStart = a == 0 ? padding.left : padding.top;
    const float inner = r.size()[a] - (a == 0 ? padding.horizontal() : padding.vertical());
    // Alignment from the start edge: left for x, top for y.
    const float alignFromStart = a == 0 ? align.x : 1.f - align.y;
    if (!along) {
      for (auto* c : children) {
        const LayoutSize s = GetLayoutSize(c, static_cast<Axis>(a));
        float size = CurrentSize(c, a);
        if (control) {
          const float flexible = expand ? std::max(s.flexible, 1.f) : s.flexible;
          // Inside 100, a child with min 20 and preferred 60 gets 60, or 100 if it is flexible;
          // inside 10 it gets 20. The upper bound is raised to min because clamp needs its bounds
          // in order.
          size = std::clamp(inner, s.min, flexible > 0 ? std::max(inner, s.min) : s.preferred);
        }
        // A child larger than the inside makes the difference negative, so its overhang is split
        // by the same alignment.
        SetChildAlongAxis(c, a, padStart + (inner - size) * alignFromStart, size);
      }
      continue;
    }
    const LayoutSize total = CalculateSize(self, static_cast<Axis>(a));
    const float pad = a == 0 ? padding.horizontal() : padding.vertical();
    // The full size, padding included, because the totals from CalculateSize include it too.
    const float available = r.size()[a];
    // Between min and preferred, children grow by a common fraction: with totals of 100 and 200
    // and 150 available it is 0.5. Beyond preferred the surplus is split by flexible shares: 60
    // spare over 3 shares gives 20 a share.
    float minToPref = 0, flexMultiplier = 0;
    if (total.preferred > total.min && available < total.preferred)
      minToPref = std::clamp((available - total.min) / (total.preferred - total.min), 0.f, 1.f);
    else if (available >= total.preferred)
      minToPref = 1;
    if (available > total.preferred && total.flexible > 0)
      flexMultiplier = (available - total.preferred) / total.flexible;
    float pos = padStart;
    // Spare space moves the whole row only when no child is flexible; otherwise the slots use it
    // up.
    if (total.flexible == 0 && available > total.preferred) pos += (available - total.preferred) * alignFromStart;
    (void)pad;
    for (auto* c : children) {
      // These sizes have to be read by the same rules as in CalculateSize, or the slots no longer
      // add up to the available space.
      LayoutSize s =
          control ? GetLayoutSize(c, static_cast<Axis>(a)) : LayoutSize{CurrentSize(c, a), CurrentSize(c, a), 0};
      if (expand) s.flexible = std::max(s.flexible, 1.f);
      // With min 20, preferred 40 and a fraction of 0.5 the slot is 30. The flexible part is above
      // 0 only once the fraction has reached 1.
      const float slot = s.min + (s.preferred - s.min) * minToPref + s.flexible * flexMultiplier;
      const float size = control ? slot : CurrentSize(c, a);
      // A child that does not fill its slot sits in it by the group's alignment.
      SetChildAlongAxis(c, a, pos + (slot - size) * alignFromStart, size);
      // Advances by the slot and not by the child's size, so a child smaller than its slot does
      // not pull the next one closer.
      pos += slot + spacing;
    }
  }
}

// Returns columns and rows for n cells. The side that is not fixed is rounded up, so 7 cells in 3
// columns need (7 + 2) / 3 = 3 rows. An empty grid is 0 by 0, which callers must not divide by.
Vector2Int GridLayoutGroup::GridSize(int n, Vector2 inner) const {
  if (n <= 0) return {0, 0};
  int cols = 1, rows = 1;
  // At least 1, as it is a divisor below.
  const int count = std::max(1, constraintCount);
  switch (constraint) {
    case GridConstraint::FixedColumnCount:
      cols = count;
      rows = (n + cols - 1) / cols;
      break;
    case GridConstraint::FixedRowCount:
      rows = count;
      cols = (n + rows - 1) / rows;
      break;
    case GridConstraint::Flexible:
      if (startAxis == Axis::Horizontal) {
        // A row has one gap fewer than cells, so adding one spacing makes it a whole number of
        // steps: 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps an
        // exact fit from being lost to rounding, and at least one column remains in a narrow rect.
        cols = std::max(1, static_cast<int>(std::floor((inner.x + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
        cols = std::min(cols, n);
        rows = (n + cols - 1) / cols;
      } else {
        rows = std::max(1, static_cast<int>(std::floor((inner.y + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
        rows = std::min(rows, n);
        cols = (n + rows - 1) / rows;
      }
      break;
  }
  return {cols, rows};
}

// Sizes come from cell counts alone; the children's own layout sizes are not asked.
LayoutSize GridLayoutGroup::CalculateSize(RectTransform* self, Axis axis) {
  const int a = static_cast<int>(axis);
  const int n = static_cast<int>(LayoutChildren(self, sizeChildren_).size());
  int count;
  // A flexible grid prefers a roughly square shape for its width, so 10 children ask for 4
  // columns. Its height comes from the rows GridSize gives for the current rect, so with a
  // horizontal start axis the width has to be settled before the height is asked.
  if (constraint == GridConstraint::FixedColumnCount)
    count = a == 0 ? constraintCount : (n + constraintCount - 1) / std::max(1, constraintCount);
  else if (constraint == GridConstraint::FixedRowCount)
    count = a == 1 ? constraintCount : (n + constraintCount - 1) / std::max(1, constraintCount);
  else
    count = a == 0 ? static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))))
                   : GridSize(n, self->rect().size() - Vector2(padding.horizontal(), padding.vertical()))[1];
  count = std::max(count, 0);
  const float pad = a == 0 ? padding.horizontal() : padding.vertical();
  // Three cells of 100 with gaps of 10 and padding of 20 make 340. The lower limit of 0 stops an
  // empty grid from subtracting a gap.
  const float size = pad + count * cellSize[a] + std::max(0, count - 1) * spacing[a];
  // A flexible grid can wrap down to one column, so its minimum width is a single cell; in the
  // other cases min equals preferred. The grid asks for no flexible space.
  return {a == 0 && constraint == GridConstraint::Flexible ? pad + cellSize[a] : size, size, 0};
}

void GridLayoutGroup::SetLayout(RectTransform* self) {
  const auto& children = LayoutChildren(self, layoutChildren_);
  const int n = static_cast<int>(children.size());
  const Rect r = self->cachedRect();
  const Vector2 inner = r.size() - Vector2(padding.horizontal(), padding.vertical());
  const Vector2Int grid = GridSize(n, inner);
  // Has to come before the loop, which divides by the grid's columns or rows, both 0 here.
  if (n == 0) return;
  // The cells actually used along each axis decide the block that is aligned.
  const int usedCols = startAxis == Axis::Horizontal ? std::min(grid.x, n) : grid.x;
  // Two children in four fixed columns, filled by rows, use only two columns, so the block is
  // centred as two wide and not four.
  const int usedRows = startAxis == Axis::Vertical ? std::min(grid.y, n) : grid.y;
  const Vector2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x,
                      usedRows * cellSize.y + (usedRows - 1) * spacing.y};
  const Vector2 align = AnchorFraction(childAlignment);
  // Insets run from the top-left corner, hence the flipped y. A block larger than the inside gives
  // a negative offset and overhangs by the alignment.
  const Vector2 start{padding.left + (inner.x - block.x) * align.x,
                      padding.top + (inner.y - block.y) * (1.f - align.y)};
  const bool right = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  const bool lower = startCorner == GridCorner::LowerLeft || startCorner == GridCorner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int x, y;
    // With 3 columns filled by rows, child 5 lands in column 2 of row 1, counting from 0.
    if (startAxis == Axis::Horizontal) {
      x = i % grid.x;
      y = i / grid.x;
    } else {
      x = i / grid.y;
      y = i % grid.y;
    }
    // Mirrors within the used columns and rows only, so the start corner changes the order of the
    // cells but not where the block sits.
    if (right) x = usedCols - 1 - x;
    if (lower) y = usedRows - 1 - y;
    SetChildAlongAxis(children[i], 0, start.x + x * (cellSize.x + spacing.x), cellSize.x);
    SetChildAlongAxis(children[i], 1, start.y + y * (cellSize.y + spacing.y), cellSize.y);
  }
}

// sizeDelta is what a rect adds to the span of its anchors, so that span is subtracted. In a
// parent 400 wide with anchors at 0 and 0.5, a wanted width of 250 gives 50; with both anchors at
// one point it is the size itself.
void ContentSizeFitter::Apply(RectTransform* self, const Rect& parent) {
  const FitMode modes[2] = {horizontalFit, verticalFit};
  for (int a = 0; a < 2; ++a) {
    if (modes[a] == FitMode::Unconstrained) continue;
    const LayoutSize s = GetLayoutSize(self, static_cast<Axis>(a));
    const float size = modes[a] == FitMode::MinSize ? s.min : s.preferred;
    // Against the parent's rect of this pass, as the anchors stretch over it.
    self->sizeDelta[a] = size - parent.size()[a] * (self->anchorMax[a] - self->anchorMin[a]);
  }
}

void AspectRatioFitter::Apply(const Rect& parent) {
  auto* rt = GetComponent<RectTransform>();
  // The ratio is width over height and a divisor below, so 0 or less leaves the rect as it is.
  if (!rt || aspectRatio <= 0) return;
  switch (aspectMode) {
    case AspectMode::None:
      return;
    case AspectMode::WidthControlsHeight:
      rt->SetSizeWithCurrentAnchors(Axis::Vertical, rt->rect().width / aspectRatio);
      return;
    case AspectMode::HeightControlsWidth:
      rt->SetSizeWithCurrentAnchors(Axis::Horizontal, rt->rect().height * aspectRatio);
      return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      Vector2 size{parent.width, parent.width / aspectRatio};
      const bool tooTall = size.y > parent.height;
      // Starts from the parent's full width and switches to its full height when that suits the
      // mode. In a 200 by 100 parent with a ratio of 1, the first try of 200 by 200 is too tall:
      // fitting switches to 100 by 100, enveloping keeps it.
      if ((aspectMode == AspectMode::FitInParent) == tooTall) size = {parent.height * aspectRatio, parent.height};
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->anchoredPosition = {0, 0};
      // The anchors now span the parent, so only the difference is stored: 100 in a parent of 200
      // gives -100.
      rt->sizeDelta = size - parent.size();
      return;
    }
  }
}

ENGINE_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight});
// The layout code casts these values to 0 for x and 1 for y to index vectors, so their order
// matters.
ENGINE_ENUM(Axis, {"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical});
ENGINE_ENUM(GridCorner, {"UpperLeft", GridCorner::UpperLeft}, {"UpperRight", GridCorner::UpperRight},
            {"LowerLeft", GridCorner::LowerLeft}, {"LowerRight", GridCorner::LowerRight});
ENGINE_ENUM(GridConstraint, {"Flexible", GridConstraint::Flexible},
            {"FixedColumnCount", GridConstraint::FixedColumnCount}, {"FixedRowCount", GridConstraint::FixedRowCount});
ENGINE_ENUM(AspectMode, {"None", AspectMode::None}, {"WidthControlsHeight", AspectMode::WidthControlsHeight},
            {"HeightControlsWidth", AspectMode::HeightControlsWidth}, {"FitInParent", AspectMode::FitInParent},
            {"EnvelopeParent", AspectMode::EnvelopeParent});

ENGINE_REFLECT_AS(LayoutElement, Behaviour, "LayoutElement") {
  t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
  t.Field("minWidth", &LayoutElement::minWidth).Field("minHeight", &LayoutElement::minHeight);
  t.Field("preferredWidth", &LayoutElement::preferredWidth).Field("preferredHeight", &LayoutElement::preferredHeight);
  t.Field("flexibleWidth", &LayoutElement::flexibleWidth).Field("flexibleHeight", &LayoutElement::flexibleHeight);
}
ENGINE_REFLECT_AS(LayoutGroup, Behaviour, "LayoutGroup") {
  t.Field("padding", &LayoutGroup::padding);
  t.Field("childAlignment", &LayoutGroup::childAlignment);
}
ENGINE_REFLECT_AS(HorizontalOrVerticalLayoutGroup, LayoutGroup, "HorizontalOrVerticalLayoutGroup") {
  t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
  t.Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth);
  t.Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
  t.Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
  t.Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  t.Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}
// Neither direction registers fields of its own; they share those of the base, which tells them
// apart through vertical().
ENGINE_REFLECT_AS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup, "HorizontalLayoutGroup") {}
ENGINE_REFLECT_AS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup, "VerticalLayoutGroup") {}
ENGINE_REFLECT_AS(GridLayoutGroup, LayoutGroup, "GridLayoutGroup") {
  t.Field("cellSize", &GridLayoutGroup::cellSize);
  t.Field("spacing", &GridLayoutGroup::spacing);
  t.Field("startCorner", &GridLayoutGroup::startCorner);
  t.Field("startAxis", &GridLayoutGroup::startAxis);
  t.Field("constraint", &GridLayoutGroup::constraint);
  t.Field("constraintCount", &GridLayoutGroup::constraintCount);
}
ENGINE_ENUM(FitMode, {"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize},
            {"PreferredSize", FitMode::PreferredSize});
ENGINE_REFLECT_AS(ContentSizeFitter, Behaviour, "ContentSizeFitter") {
  t.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
  t.Field("verticalFit", &ContentSizeFitter::verticalFit);
}

ENGINE_REFLECT_AS(AspectRatioFitter, Behaviour, "AspectRatioFitter") {
  t.Field("aspectMode", &AspectRatioFitter::aspectMode);
  t.Field("aspectRatio", &AspectRatioFitter::aspectRatio);
}

}  // namespace engine::ui
