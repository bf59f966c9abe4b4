/*
 * Resolves anchors, pivot and sizes into a rect and a screen matrix, by two routes. rect() and
 * localPositionInParent() work from the current values each time, while UpdatePlacement and
 * PlaceAsRoot store rect_, toScreen_ and fromScreen_, which the screen queries read; after a field
 * changes, those queries keep the old place until the next pass. written_ and synced_ remember
 * what was last put into the transform, so that a pass can tell an outside write from its own.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"

namespace engine::ui {

float ScreenAngle(const Transform* t) {
  // Turns the x axis by the rotation and measures its angle in the xy plane: a quarter turn about
  // z gives pi/2.
  const Vector3 r = t->localRotation() * Vector3(1, 0, 0);
  return std::atan2(r.y, r.x);
}

RectTransform* RectTransform::parentRect() const {
  const Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
  Vector2 size = sizeDelta;
  // Recurses up through the parents' rects. In a parent 200 wide, anchors 0 and 1 with a sizeDelta
  // of -20 give a width of 180. Without a parent rect, sizeDelta is the whole size.
  if (const RectTransform* p = parentRect()) size += p->rect().size() * (anchorMax - anchorMin);
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

namespace {
Vector2 PivotInParent(const RectTransform& r, const Rect& parent) {
  const Vector2 aMin = parent.min() + parent.size() * r.anchorMin;
  const Vector2 aMax = parent.min() + parent.size() * r.anchorMax;
  // The reference point lies between the anchors at the pivot's fraction. For a parent from -100
  // to 100 with anchors 0.5 and 1, these are at 0 and 100, so a pivot of 0.5 lands at 50 plus
  // anchoredPosition.
  return aMin + (aMax - aMin) * r.pivot + r.anchoredPosition;
}
}  // namespace

Vector2 RectTransform::localPositionInParent() const {
  if (const RectTransform* p = parentRect()) return PivotInParent(*this, p->rect());
  return Vector2(transform()->localPosition());
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }

// Moves the lower-left corner and leaves offsetMax as it was: the pivot shifts by just the part of
// d that the size change would take from the far corner. With size 100, pivot 0.5 and position 0,
// setting -30 gives d = 20, size 80 and position 10, so the far corner stays at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += d * (Vector2(1, 1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 d = v - offsetMax();
  sizeDelta += d;
  // The mirror of SetOffsetMin: shifting by the pivot's share of d holds the lower-left corner
  // still.
  anchoredPosition += d * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const RectTransform* p = parentRect();
  const float parentSize = p ? p->rect().size()[i] : 0.f;
  // Solves rect() for sizeDelta: a size of 300 in a parent of 400 with anchors 0 and 1 needs -100.
  sizeDelta[i] = size - parentSize * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float a = end ? 1.f : 0.f;
  // With both anchors on the same edge the parent's size drops out, so sizeDelta is the full size.
  anchorMin[i] = anchorMax[i] = a;
  sizeDelta[i] = size;
  // The inset is measured inward, hence negative at the top and right: inset 10, size 100 and
  // pivot 0.5 at the right edge give -60.
  anchoredPosition[i] = end ? -inset - size * (1 - pivot[i]) : inset + size * pivot[i];
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  anchoredPosition = position;
  const RectTransform* p = parentRect();
  if (!p) return;
  const Vector2 pos = PivotInParent(*this, p->rect());
  const Vector3 lp = transform()->localPosition();
  transform()->SetLocalPosition({pos.x, pos.y, lp.z});
  // Recorded as the layout's own write; otherwise the next UpdatePlacement would take it for an
  // outside move and add it to anchoredPosition again.
  written_ = pos;
  synced_ = true;
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
  const Vector2 screen = screenPosition();
  transform()->SetParent(parent, false);
  // The last written position belongs to the old parent's space. Clearing this makes the next pass
  // place the element from its anchors instead of reading the difference as a move.
  synced_ = false;
  if (!worldPositionStays) return;
  const RectTransform* p = parentRect();
  if (!p) return;
  // Where the pivot is now minus where the unchanged values would put it.
  const Vector2 wanted = p->ScreenToLocal(screen);
  // The cached rect goes with the matrix ScreenToLocal uses, as both date from the new parent's
  // last placement.
  anchoredPosition += wanted - PivotInParent(*this, p->cachedRect());
}

// Needs the parent's finished rect and matrix, so parents must be placed before their children.
const glm::mat3& RectTransform::UpdatePlacement(const Rect* parent, const glm::mat3& parentToScreen) {
  Transform* t = transform();
  Vector2 pos;
  if (parent) {
    const Vector3 lp = t->localPosition();
    // Someone wrote the transform since the last pass: the element moves with it.
    if (synced_ && Vector2(lp) != written_) anchoredPosition += Vector2(lp) - written_;
    const Vector2 size = sizeDelta + parent->size() * (anchorMax - anchorMin);
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    pos = PivotInParent(*this, *parent);
    // Written only on a difference, so a settled element leaves its transform untouched. The z
    // value is kept for whoever set it.
    if (Vector2(lp) != pos) t->SetLocalPosition({pos.x, pos.y, lp.z});
    written_ = pos;
    synced_ = true;
  } else {
    // Without a parent rect the anchors and anchoredPosition play no part; the transform's own
    // position is used as it is.
    rect_ = {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    pos = Vector2(t->localPosition());
  }
  // The matrix follows from the place, the rotation, the scale and the
  // parent's matrix alone: an element none of them moved keeps its own.
  const Quaternion rot = t->localRotation();
  const Vector3 sc = t->localScale();
  if (placed_ && pos == placedAt_ && rot == placedRotation_ && sc == placedScale_ && parentToScreen == placedIn_)
    return toScreen_;
  placed_ = true;
  placedAt_ = pos;
  placedRotation_ = rot;
  placedScale_ = sc;
  placedIn_ = parentToScreen;
  const float angle = ScreenAngle(t);
  const float c = std::cos(angle), s = std::sin(angle);
  // Columns: x axis, y axis, translation.
  const glm::mat3 local(Vector3(c * sc.x, s * sc.x, 0), Vector3(-s * sc.y, c * sc.y, 0), Vector3(pos.x, pos.y, 1));
  toScreen_ = parentToScreen * local;
  const float det = glm::determinant(toScreen_);
  // A matrix flattened by zero scale has no inverse. All zeros marks that case, which
  // ContainsScreenPoint tests for.
  fromScreen_ = std::fabs(det) > 1e-12f ? glm::inverse(toScreen_) : glm::mat3(0.f);
  return toScreen_;
}

const UiParts& RectTransform::parts() {
  const auto& comps = gameObject()->components();
  // The stored pointers are compared and never followed, so a settled object costs no casts. A
  // component added, removed or reordered rebuilds the list.
  bool same = comps.size() == partsOf_.size();
  for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i].get() == partsOf_[i];
  if (same) return parts_;
  parts_ = UiParts{};
  partsOf_.clear();
  for (auto& c : comps) {
    Component* p = c.get();
    partsOf_.push_back(p);
    // Graphics are all collected, while of each other kind the first component wins. A component
    // counts once, under the first type in this chain that it matches.
    if (auto* g = dynamic_cast<Graphic*>(p))
      parts_.graphics.push_back(g);
    else if (auto* cg = dynamic_cast<CanvasGroup*>(p))
      parts_.group = parts_.group ? parts_.group : cg;
    else if (auto* m = dynamic_cast<Mask*>(p))
      parts_.mask = parts_.mask ? parts_.mask : m;
    else if (auto* l = dynamic_cast<LayoutGroup*>(p))
      parts_.layout = parts_.layout ? parts_.layout : l;
    else if (auto* e = dynamic_cast<LayoutElement*>(p))
      parts_.element = parts_.element ? parts_.element : e;
    else if (auto* cv = dynamic_cast<Canvas*>(p))
      parts_.canvas = parts_.canvas ? parts_.canvas : cv;
    else if (auto* f = dynamic_cast<AspectRatioFitter*>(p))
      parts_.fitter = parts_.fitter ? parts_.fitter : f;
    else if (auto* sf = dynamic_cast<ContentSizeFitter*>(p))
      parts_.sizeFitter = parts_.sizeFitter ? parts_.sizeFitter : sf;
  }
  return parts_;
}

void RectTransform::PlaceAsRoot(const glm::mat3& m) {
  rect_ = {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
  // Makes a later UpdatePlacement rebuild the matrix, since the one set here did not come from the
  // remembered inputs.
  placed_ = false;
  toScreen_ = m;
  const float det = glm::determinant(m);
  fromScreen_ = std::fabs(det) > 1e-12f ? glm::inverse(m) : glm::mat3(0.f);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Vector2 lo = rect_.min(), hi = rect_.max();
  const Vector2 pts[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) corners[i] = Vector3(LocalToScreen(pts[i]), 0);
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const { return Vector2(toScreen_ * Vector3(local, 1)); }
Vector2 RectTransform::ScreenToLocal(Vector2 screen) const { return Vector2(fromScreen_ * Vector3(screen, 1)); }

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  // A collapsed element (zero scale) covers nothing.
  if (fromScreen_ == glm::mat3(0.f)) return false;
  return rect_.Contains(ScreenToLocal(screen));
}

Rect RectTransform::screenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  Vector2 lo(c[0]), hi(c[0]);
  // Rotation can put any corner outermost, so all four are compared: a square of side 100 turned
  // by 45 degrees has bounds about 141 wide.
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, Vector2(c[i]));
    hi = glm::max(hi, Vector2(c[i]));
  }
  return RectFromMinMax(lo, hi);
}

ENGINE_REFLECT_AS(RectTransform, Component, "RectTransform") {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
  t.Field("pivot", &RectTransform::pivot);
}

}  // namespace engine::ui
