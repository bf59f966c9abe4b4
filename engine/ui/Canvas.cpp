#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

std::vector<Canvas*>& Live() {
  static std::vector<Canvas*> v;
  return v;
}
int overrideWidth = 0, overrideHeight = 0;
// The canvases that draw, by sort order, as of the last layout pass.
std::vector<Canvas*> sorted;

}  // namespace

struct LayoutWalker {
  Canvas* root;
  std::vector<Canvas*>* batchCanvases;
  struct State {
    Canvas* batch;
    CanvasGroup::State group;
    bool clipped = false;
    Rect clip;
    std::uint8_t stencil = 0;
    const Graphic* shapeMask = nullptr;
  };

  void Walk(Transform* t, const Rect* parentRect, const glm::mat3& parentM, State s) {
    SceneObject* o = t->gameObject();
    if (!o->activeInHierarchy()) return;
    RectTransform* rt = o->GetComponent<RectTransform>();
    if (!rt) return;
    const UiParts& parts = rt->parts();
    if (parentRect) {
      if (Canvas* c = parts.canvas; c && c->isActiveAndEnabled()) {
        c->root_ = root;
        c->scale_ = root->scale_;
        if (c->overrideSorting) {
          c->graphics_.clear();
          batchCanvases->push_back(c);
          s.batch = c;
        }
      }
      if (ContentSizeFitter* f = parts.sizeFitter; f && f->isActiveAndEnabled()) f->Apply(rt, *parentRect);
      if (AspectRatioFitter* f = parts.fitter; f && f->isActiveAndEnabled()) f->Apply(*parentRect);
    }
    const glm::mat3 m = parentRect ? rt->UpdatePlacement(parentRect, parentM) : rt->localToScreen();
    if (CanvasGroup* g = parts.group; g && g->isActiveAndEnabled()) s.group = CanvasGroup::Combine(o, s.group);
    Mask* mask = parts.mask && parts.mask->isActiveAndEnabled() ? parts.mask : nullptr;
    // The stencil has eight bits; deeper shape masks fall back to their rects.
    const bool shape = mask && mask->useSpriteShape && s.stencil < 255;
    const size_t firstOwn = s.batch->graphics_.size();
    bool ownShape = false;
    for (Graphic* g : parts.graphics) {
      if (!g->isActiveAndEnabled()) continue;
      Graphic::Placement p;
      p.canvas = s.batch;
      p.groupAlpha = s.group.alpha;
      p.blocksRaycasts = s.group.blocksRaycasts;
      p.clipped = s.clipped;
      p.clip = s.clip;
      p.visible = !(mask && !mask->showMaskGraphic);
      p.depth = static_cast<int>(s.batch->graphics_.size());
      p.stencil.level = s.stencil;
      p.shapeMask = s.shapeMask;
      if (shape) {
        // Drawn (maybe into the stencil only) to raise the level under its shape.
        p.stencil.op = render::StencilOp::Push;
        p.stencil.colorWrite = mask->showMaskGraphic;
        p.visible = true;
        ownShape = true;
      }
      g->SetPlacement(p);
      s.batch->graphics_.push_back(g);
    }
    const size_t lastOwn = s.batch->graphics_.size();
    if (mask) {
      const Rect r = rt->screenRect();
      s.clip = s.clipped ? Intersection(s.clip, r) : r;
      s.clipped = true;
    }
    if (ownShape) {
      ++s.stencil;
      s.shapeMask = s.batch->graphics_[firstOwn];
    }
    if (LayoutGroup* lg = parts.layout; lg && lg->isActiveAndEnabled()) lg->SetLayout(rt);
    const Rect mine = rt->cachedRect();
    Canvas* batch = s.batch;
    for (Transform* child : t->children()) Walk(child, &mine, m, s);
    if (ownShape)
      for (size_t i = firstOwn; i < lastOwn; ++i)
        batch->graphics_[i]->placement_.maskEnd = static_cast<int>(batch->graphics_.size());
  }
};

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const { return root_ ? root_ : const_cast<Canvas*>(this); }

Canvas* Canvas::batchCanvas() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>();
        c && c->isActiveAndEnabled() && (c->overrideSorting || c->isRootCanvas()))
      return c;
  return const_cast<Canvas*>(this);
}

void Canvas::OnEnable() {
  if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
  filled_ = ordered_ = false;
}

void Canvas::OnDisable() {
  std::erase(Live(), this);
  std::erase(sorted, this);
  graphics_.clear();
  batch_.Clear();
  filled_ = ordered_ = false;
}

void Canvas::SetScreenSizeOverride(int w, int h) {
  overrideWidth = w;
  overrideHeight = h;
}

void Canvas::LayoutRoot(float w, float h, float dpi) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  root_ = this;
  graphics_.clear();
  Transform* t = transform();
  if (renderMode != RenderMode::WorldSpace) {
    const auto* scaler = GetComponent<CanvasScaler>();
    scale_ = scaler && scaler->isActiveAndEnabled() ? scaler->ComputeScale(w, h, dpi) : 1.f;
    if (scale_ <= 0) scale_ = 1;
    const Vector3 pos{w * 0.5f, h * 0.5f, 0};
    if (t->localPosition() != pos) t->SetLocalPosition(pos);
    if (t->localScale() != Vector3(scale_, scale_, 1)) t->SetLocalScale({scale_, scale_, 1});
    if (t->localRotation() != Quaternion(1, 0, 0, 0)) t->SetLocalRotation(Quaternion(1, 0, 0, 0));
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {w / scale_, h / scale_};
    // A root is placed by its transform: the screen centre, scaled.
    rt->UpdatePlacement(nullptr, glm::mat3(1.f));
  } else {
    scale_ = 1;
    // World-space canvases lay out in their own plane; the 2D pass places the plane.
    rt->PlaceAsRoot(glm::mat3(1.f));
  }
}

void Canvas::ForceUpdateCanvases() {
  const float w = static_cast<float>(overrideWidth > 0 ? overrideWidth : app::Application::ScreenWidth());
  const float h = static_cast<float>(overrideHeight > 0 ? overrideHeight : app::Application::ScreenHeight());
  const float dpi = app::Application::Dpi();
  // Kept from frame to frame: a steady frame lays out without allocating.
  static std::vector<Canvas*> canvases, batches;
  canvases.assign(Live().begin(), Live().end());
  batches.clear();
  for (Canvas* c : canvases) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    c->LayoutRoot(w, h, dpi);
    batches.push_back(c);
    LayoutWalker walker{c, &batches};
    LayoutWalker::State s{c, {}, false, {}};
    walker.Walk(c->transform(), nullptr, glm::mat3(1.f), s);
  }
  // By sort order, keeping the tree order of equals; an insertion sort needs no
  // buffer (a stable sort would take one every frame) and canvases are few.
  for (size_t i = 1; i < batches.size(); ++i)
    for (size_t j = i; j > 0 && batches[j]->sortingOrder < batches[j - 1]->sortingOrder; --j)
      std::swap(batches[j], batches[j - 1]);
  sorted.swap(batches);
}

const std::vector<Canvas*>& Canvas::SortedBatchCanvases() { return sorted; }

void Canvas::BuildBatches() {
  for (Canvas* c : sorted) c->FillBatch();
}

void Canvas::FillBatch() {
  Font& font = Font::Default();
  // Only a canvas whose graphics changed is filled again; a graphic that did
  // not change keeps its quads of the last fill.
  bool changed = !filled_ || filledGraphics_ != graphics_;
  const std::uint64_t atlases = Font::AtlasGeneration();
  for (Graphic* g : graphics_) {
    // A graphic the last fill passed over (hidden, faded out) and that did not
    // change is passed over again; one never populated is populated when reached.
    const bool graphicChanged = g->Changed(g->materialForDraw(), atlases);
    g->repopulate_ = graphicChanged || !g->meshFilled_;
    if (graphicChanged) changed = true;
  }
  if (!changed) return;
  filled_ = true;
  filledGraphics_.assign(graphics_.begin(), graphics_.end());
  batch_.Clear();
  // Buffers kept from frame to frame: a steady HUD refills without allocating.
  items_.clear();
  clips_.clear();
  order_.clear();
  pops_.clear();
  auto popUntil = [this](int index) {
    while (!pops_.empty() && pops_.back().end <= index) {
      BatchItem pop = pops_.back().item;
      pop.order = static_cast<int>(items_.size());
      items_.push_back(pop);
      pops_.pop_back();
    }
  };
  for (size_t gi = 0; gi < graphics_.size(); ++gi) {
    popUntil(static_cast<int>(gi));
    Graphic* g = graphics_[gi];
    const auto& p = g->placement();
    if (!p.visible || !g->isActiveAndEnabled()) continue;
    const bool push = p.stencil.op == render::StencilOp::Push;
    const float alpha = p.groupAlpha * g->GetAlpha();
    // A hidden mask graphic still cuts its shape, whatever its alpha.
    if (alpha <= 0 && !(push && !p.stencil.colorWrite)) continue;
    GraphicMesh& mesh = g->mesh_;
    BatchItem it{&mesh, g->drawn_.material, {}, 0, static_cast<int>(items_.size()), 0, p.stencil};
    if (!g->repopulate_) {
      it.bounds = g->bounds_;
    } else {
      mesh.quads.clear();
      mesh.texture.reset();
      g->Populate(mesh);
      it.bounds = g->bounds_ = Fill(mesh, *g, font, alpha, push && !p.stencil.colorWrite);
      g->meshFilled_ = true;
    }
    if (mesh.quads.empty()) continue;
    if (p.clipped) {
      if (!p.clip.Overlaps(it.bounds)) continue;
      auto found = std::find(clips_.begin(), clips_.end(), p.clip);
      it.clipIndex = static_cast<int>(found - clips_.begin()) + 1;
      if (found == clips_.end()) clips_.push_back(p.clip);
    }
    items_.push_back(it);
    if (push && p.maskEnd >= 0) {
      BatchItem pop = it;
      pop.stencil = {static_cast<std::uint8_t>(p.stencil.level + 1), render::StencilOp::Pop, false};
      pops_.push_back({p.maskEnd, pop});
    }
  }
  popUntil(static_cast<int>(graphics_.size()) + 1);
  Order();
}

// The quads of a graphic as drawn, from what it populated: tinted, faded and
// on the atlas's white texels when untextured. Returns their bounds.
Rect Canvas::Fill(GraphicMesh& mesh, const Graphic& g, Font& font, float alpha, bool shapeOnly) {
  const Color tint = g.tint();
  if (!mesh.texture) {
    // Plain colour quads use the white texels of the text atlas, so text and
    // boxes share one texture and batch together.
    mesh.texture = font.atlas();
    const Vector2 w = font.whiteUV();
    for (auto& q : mesh.quads)
      for (auto& uv : q.uv) uv = w;
  }
  Vector2 lo(1e30f), hi(-1e30f);
  const float shapeAlpha = shapeOnly ? 1.f : alpha;
  for (auto& q : mesh.quads)
    for (int k = 0; k < 4; ++k) {
      Color& c = q.color[k];
      c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * shapeAlpha};
      lo = glm::min(lo, q.position[k]);
      hi = glm::max(hi, q.position[k]);
    }
  return RectFromMinMax(lo, hi);
}

bool Canvas::OrderStands() const {
  // The layers and the order follow from each item's draw call and from which
  // items overlap which: while those stay, the last order holds, however far
  // an item moved or whatever it shows now.
  if (!ordered_ || lastItems_.size() != items_.size()) return false;
  for (size_t i = 0; i < items_.size(); ++i) {
    const BatchItem& it = items_[i];
    const LastItem& was = lastItems_[i];
    if (it.mesh != was.mesh || it.mesh->texture.get() != was.texture || it.material != was.material ||
        it.clipIndex != was.clipIndex || !(it.stencil == was.stencil))
      return false;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].bounds == lastItems_[i].bounds) continue;
    for (size_t j = 0; j < items_.size(); ++j)
      if (j != i && items_[i].bounds.Overlaps(items_[j].bounds) != lastItems_[i].bounds.Overlaps(lastItems_[j].bounds))
        return false;
  }
  return true;
}

void Canvas::Order() {
  if (OrderStands()) {
    for (int i : lastOrder_) order_.push_back(&items_[static_cast<size_t>(i)]);
  } else {
    // An element goes one layer above everything earlier that it overlaps and
    // cannot share a draw call with; elements of one layer can be reordered, so
    // a layer's elements group by texture.
    auto sameCall = [](const BatchItem& a, const BatchItem& b) {
      return a.mesh->texture == b.mesh->texture && a.material == b.material && a.clipIndex == b.clipIndex &&
             a.stencil == b.stencil;
    };
    for (size_t i = 0; i < items_.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (items_[i].bounds.Overlaps(items_[j].bounds))
          items_[i].depth = std::max(items_[i].depth, items_[j].depth + (sameCall(items_[i], items_[j]) ? 0 : 1));
    for (auto& it : items_) order_.push_back(&it);
    // The order index makes this a total order, so a plain sort keeps equals in
    // tree order without the buffer a stable sort takes.
    std::sort(order_.begin(), order_.end(), [](const BatchItem* a, const BatchItem* b) {
      if (a->depth != b->depth) return a->depth < b->depth;
      if (a->mesh->texture != b->mesh->texture) return a->mesh->texture.get() < b->mesh->texture.get();
      if (a->material != b->material) return a->material < b->material;
      if (a->clipIndex != b->clipIndex) return a->clipIndex < b->clipIndex;
      if (a->stencil.level != b->stencil.level) return a->stencil.level < b->stencil.level;
      return a->order < b->order;
    });
    lastOrder_.clear();
    for (const BatchItem* it : order_) lastOrder_.push_back(static_cast<int>(it - items_.data()));
    ordered_ = true;
  }
  lastItems_.clear();
  for (const BatchItem& it : items_)
    lastItems_.push_back({it.mesh, it.mesh->texture.get(), it.material, it.bounds, it.clipIndex, it.stencil});
  int currentClip = 0;
  for (BatchItem* it : order_) {
    if (it->clipIndex != currentClip) {
      if (currentClip) batch_.PopClip();
      if (it->clipIndex) {
        const Rect& r = clips_[it->clipIndex - 1];
        batch_.PushClip({r.x, r.y, r.width, r.height});
      }
      currentClip = it->clipIndex;
    }
    batch_.SetStencil(it->stencil);
    for (auto& q : it->mesh->quads) batch_.Add(q, it->mesh->texture, it->material);
  }
  if (currentClip) batch_.PopClip();
}

ENGINE_ENUM(RenderMode, {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}, {"WorldSpace", RenderMode::WorldSpace});

ENGINE_REFLECT_AS(Canvas, Behaviour, "Canvas") {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
}
ENGINE_REFLECT_AS(Mask, Behaviour, "Mask") {
  t.Field("showMaskGraphic", &Mask::showMaskGraphic);
  t.Field("useSpriteShape", &Mask::useSpriteShape);
}
ENGINE_REFLECT_AS(RectMask2D, Mask, "RectMask2D") {}

}  // namespace engine::ui
