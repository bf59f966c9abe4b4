/*
 * Turns a sprite or texture into the quads a canvas batches, and answers whether a pointer or mask
 * point lies on it. Populate takes the cached rect, may shrink it to the sprite's aspect, then
 * hands it to the simple, sliced or filled path, which pairs local corners with matching UVs.
 * ContentChanged keeps a copy of the inputs last seen, so the canvas can reuse the quads while
 * they stay equal. Radial fills are worked out in a unit square and mapped to the rect and the UVs
 * only at the end.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Where a ray from c (inside or on the unit square) at an angle leaves the square.
Vector2 ExitPoint(Vector2 c, float angle) {
  // Takes the nearest side the ray meets. A direction component within 1e-6 of zero is left out:
  // the float cosine of pi/2 is about -4e-8, and from the corner (0, 0) it would give a distance
  // of 0 and fold the point onto the corner. From (0.5, 0.5) at angle 0 the distance is 0.5 and
  // the exit (1, 0.5).
  const Vector2 d{std::cos(angle), std::sin(angle)};
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
  return c + d * t;
}

float Angle(Vector2 from, Vector2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

}  // namespace

// A field that Populate reads has to be in Content as well, or changing it leaves the old quads on
// screen. The alpha threshold is left out because only Raycast reads it.
bool Image::ContentChanged() {
  const Content now{sprite, type, preserveAspect, fillCenter, fillClockwise, fillMethod, fillOrigin, fillAmount};
  if (now == drawnContent_) return false;
  drawnContent_ = now;
  return true;
}

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.f, 1.f); }

void Image::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !sprite) return;
  // With both anchors at one point nothing stretches with the parent, so sizeDelta is the whole
  // size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite->size();
}

Vector2 Image::preferredSize() const { return sprite ? sprite->size() : Vector2(0, 0); }

bool Image::Raycast(Vector2 screen) const {
  if (alphaHitTestMinimumThreshold <= 0 || !sprite || !sprite->texture) return true;
  const RectTransform* rt = rectTransform();
  const Rect r = rt->cachedRect();
  const Vector2 local = rt->ScreenToLocal(screen);
  // The point becomes a fraction of the rect, then a texel in the sprite's area: a quarter of the
  // way across a sprite at x 64 and 32 wide reads column 72. The floor of 1e-6 avoids dividing by
  // an empty rect's size.
  const Vector2 f = (local - r.min()) / glm::max(r.size(), Vector2(1e-6f));
  const int px = static_cast<int>(sprite->x + f.x * sprite->width),
            py = static_cast<int>(sprite->y + f.y * sprite->height);
  return sprite->texture->GetPixel(px, py).a >= alphaHitTestMinimumThreshold;
}

// Unlike Raycast this checks the rect itself, and its cut-off is fixed instead of coming from the
// threshold field. Without a sprite or texture the rect is the shape.
bool Image::ShapeContains(Vector2 screen) const {
  const RectTransform* rt = rectTransform();
  if (!rt || !rt->ContainsScreenPoint(screen)) return false;
  if (!sprite || !sprite->texture) return true;
  const Rect r = rt->cachedRect();
  const Vector2 f = (rt->ScreenToLocal(screen) - r.min()) / glm::max(r.size(), Vector2(1e-6f));
  const int px = static_cast<int>(sprite->x + f.x * sprite->width),
            py = static_cast<int>(sprite->y + f.y * sprite->height);
  // The stencil keeps the texels at least half opaque; hits follow what shows.
  return sprite->texture->GetPixel(px, py).a >= 0.5f;
}

void Image::Populate(GraphicMesh& mesh) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->cachedRect();
  if (sprite) mesh.texture = sprite->texture;
  const Vector4 uv = sprite ? sprite->uvRect() : Vector4(0, 0, 1, 1);
  if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && type != ImageType::Sliced) {
    // Shrinks one side to the sprite's aspect, keeping the pivot's place.
    const float aspect = sprite->width / sprite->height;
    // The pivot is the origin of local coordinates, so this is its place as a fraction of the
    // rect. A 200 by 100 rect with a centred pivot and a square sprite moves its left edge from
    // -100 to -50 and becomes 100 wide.
    const Vector2 p = (Vector2(0, 0) - r.min()) / glm::max(r.size(), Vector2(1e-6f));
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * p.x;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * p.y;
      r.height = h;
    }
  }
  switch (type) {
    case ImageType::Simple:
      PopulateSimple(mesh, r, uv);
      break;
    case ImageType::Sliced:
      // Without borders there is nothing to keep unstretched, so one quad is enough.
      if (sprite && sprite->border != Vector4(0))
        PopulateSliced(mesh, r, uv);
      else
        PopulateSimple(mesh, r, uv);
      break;
    case ImageType::Filled:
      PopulateFilled(mesh, r, uv);
      break;
  }
}

void Image::PopulateSimple(GraphicMesh& mesh, const Rect& r, Vector4 uv) { AddLocalRect(mesh, r, uv, color); }

void Image::PopulateSliced(GraphicMesh& mesh, const Rect& r, Vector4 uv) {
  // Border widths in pixels (left, bottom, right, top), shrunk evenly when the rect is smaller than both borders.
  Vector4 b = sprite->border;
  // Left and right borders of 30 each in a rect 40 wide scale by 2/3 to 20 each, and the middle
  // column gets no width.
  const float sx = b.x + b.z > r.width ? r.width / (b.x + b.z) : 1.f;
  const float sy = b.y + b.w > r.height ? r.height / (b.y + b.w) : 1.f;
  const Vector4 bs{b.x * sx, b.y * sy, b.z * sx, b.w * sy};
  const float xs[4] = {r.x, r.x + bs.x, r.xMax() - bs.z, r.xMax()};
  const float ys[4] = {r.y, r.y + bs.y, r.yMax() - bs.w, r.yMax()};
  // The UV cuts use the unshrunk borders, so a squeezed border still shows its whole part of the
  // sprite.
  const float us[4] = {uv.x, uv.x + uv.z * (b.x / sprite->width), uv.x + uv.z * (1 - b.z / sprite->width), uv.x + uv.z};
  const float vs[4] = {uv.y, uv.y + uv.w * (b.y / sprite->height), uv.y + uv.w * (1 - b.w / sprite->height),
                       uv.y + uv.w};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      AddLocalRect(mesh, {xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]},
                   {us[x], vs[y], us[x + 1] - us[x], vs[y + 1] - vs[y]}, color);
    }
}

void Image::PopulateFilled(GraphicMesh& mesh, const Rect& r, Vector4 uv) {
  // fillAmount is a public field that can be written without SetFillAmount, so it is clamped
  // again.
  const float amount = std::clamp(fillAmount, 0.f, 1.f);
  if (amount <= 0) return;
  // Both map the same unit-square point, so a partial fill cuts the picture off and does not
  // squeeze it.
  auto toLocal = [&](Vector2 f) { return r.min() + f * r.size(); };
  auto toUv = [&](Vector2 f) { return Vector2(uv.x, uv.y) + f * Vector2(uv.z, uv.w); };
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    const int a = fillMethod == FillMethod::Horizontal ? 0 : 1;
    Vector2 lo{0, 0}, hi{1, 1};
    // Origin 1 moves the low edge: an amount of 0.3 covers 0.7 to 1. Other origins fill from the
    // low side.
    if (fillOrigin == 1)
      lo[a] = 1 - amount;
    else
      hi[a] = amount;
    const Vector2 p[4] = {toLocal(lo), toLocal({hi.x, lo.y}), toLocal(hi), toLocal({lo.x, hi.y})};
    const Vector2 t[4] = {toUv(lo), toUv({hi.x, lo.y}), toUv(hi), toUv({lo.x, hi.y})};
    AddLocalQuad(mesh, p, t, color);
    return;
  }
  // Radial fills: a sector about a centre in the unit square, swept clockwise
  // (angle decreasing) from the origin's start direction, or back from the
  // other end when counter-clockwise.
  const float pi = 3.14159265f;
  Vector2 c;
  float start, range;
  // Wraps the origin into 0..3. The added 4 is needed because % keeps the sign: -1 becomes 3.
  const int o = ((fillOrigin % 4) + 4) % 4;
  if (fillMethod == FillMethod::Radial90) {
    // Each start points along the side a clockwise sweep leaves from: at the bottom-left corner
    // that is up the left side, and a quarter turn ends on the bottom.
    static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    static const float starts[4] = {pi / 2, 0, -pi / 2, pi};
    c = corners[o];
    start = starts[o];
    range = pi / 2;
  } else if (fillMethod == FillMethod::Radial180) {
    static const Vector2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    static const float starts[4] = {pi, pi / 2, 0, -pi / 2};
    c = edges[o];
    start = starts[o];
    range = pi;
  } else {
    static const float starts[4] = {-pi / 2, 0, pi / 2, pi};
    c = {0.5f, 0.5f};
    start = starts[o];
    range = 2 * pi;
  }
  float a0, a1;  // counter-clockwise from a0 to a1
  // Radial90 from origin 0 at half covers pi/4 to pi/2 clockwise, growing from the left side, but
  // 0 to pi/4 counter-clockwise, growing from the bottom. A full circle has no other end, so both
  // directions begin at start.
  if (fillClockwise) {
    a1 = start;
    a0 = start - range * amount;
  } else if (fillMethod == FillMethod::Radial360) {
    a0 = start;
    a1 = start + range * amount;
  } else {
    a0 = start - range;
    a1 = a0 + range * amount;
  }
  // The outline from a0 to a1: the exit points at both ends and every corner of
  // the square whose direction lies between them.
  std::vector<std::pair<float, Vector2>> pts;
  pts.emplace_back(a0, ExitPoint(c, a0));
  static const Vector2 sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Vector2& k : sq) {
    if (glm::distance(k, c) < 1e-6f) continue;
    // atan2 answers within -pi..pi while a0 can lie lower, so whole turns bring the angle into the
    // turn that follows a0. With a0 at -3pi/2 the top-left corner seen from the middle goes from
    // 3pi/4 to -5pi/4.
    float a = Angle(c, k);
    while (a <= a0) a += 2 * pi;
    while (a > a0 + 2 * pi) a -= 2 * pi;
    if (a < a1) pts.emplace_back(a, k);
  }
  pts.emplace_back(a1, ExitPoint(c, a1));
  // Corners were added in the square's order, which need not follow the sweep. The end points stay
  // outside the sort and remain first and last.
  std::sort(pts.begin() + 1, pts.end() - 1, [](auto& x, auto& y) { return x.first < y.first; });
  // A fan of triangles from the centre, each drawn as a quad with its last corner doubled.
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vector2 f[4] = {c, pts[i].second, pts[i + 1].second, pts[i + 1].second};
    const Vector2 p[4] = {toLocal(f[0]), toLocal(f[1]), toLocal(f[2]), toLocal(f[3])};
    const Vector2 t[4] = {toUv(f[0]), toUv(f[1]), toUv(f[2]), toUv(f[3])};
    AddLocalQuad(mesh, p, t, color);
  }
}

Vector2 RawImage::preferredSize() const {
  // Counts only the part shown: a texture 256 wide with a UV width of 0.5 asks for 128.
  return texture ? Vector2(texture->width() * uvRect.z, texture->height() * uvRect.w) : Vector2(0, 0);
}

// Compares which texture is shown and its UVs, not the texels in it.
bool RawImage::ContentChanged() {
  if (drawnTexture_ == texture && drawnUv_ == uvRect) return false;
  drawnTexture_ = texture;
  drawnUv_ = uvRect;
  return true;
}

void RawImage::Populate(GraphicMesh& mesh) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  mesh.texture = texture ? texture : render::Texture::White();
  AddLocalRect(mesh, rt->cachedRect(), uvRect, color);
}

ENGINE_ENUM(ImageType, {"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled});
ENGINE_ENUM(FillMethod, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical},
            {"Radial90", FillMethod::Radial90}, {"Radial180", FillMethod::Radial180},
            {"Radial360", FillMethod::Radial360});

ENGINE_REFLECT_AS(Image, Graphic, "Image") {
  t.Field("sprite", &Image::sprite);
  // "type" names the component in data; the image's own type is "imageType".
  t.Field("imageType", &Image::type);
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("fillCenter", &Image::fillCenter);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold);
  t.Method("SetFillAmount", &Image::SetFillAmount);
}

ENGINE_REFLECT_AS(RawImage, Graphic, "RawImage") { t.Field("uvRect", &RawImage::uvRect); }

}  // namespace engine::ui
