#include "platform/view/compositor.h"

#include "platform/view/animation_clock.h"

#include "change_notice.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::view {

namespace {

constexpr std::size_t kMaxDamageRects = 32;

struct Damage {
  std::vector<Rect> rects;
  void add(const Rect& r) {
    if (r.isEmpty()) return;
    // Merge with an overlapping rectangle to keep the list short.
    for (Rect& existing : rects) {
      if (existing.intersects(r.insetBy(-1, -1))) {
        existing = existing.united(r);
        return;
      }
    }
    rects.push_back(r);
  }
  Rect extents() const {
    Rect out;
    for (const Rect& r : rects) out = out.united(r);
    return out;
  }
  bool intersects(const Rect& r) const {
    for (const Rect& d : rects)
      if (d.intersects(r)) return true;
    return false;
  }
};

// Local space of a layer → target points: frame offset, then the transform about the centre.
AffineTransform localToParent(const Layer& layer) {
  const Rect f = layer.presentationFrame();
  const AffineTransform t = layer.presentationTransform();
  AffineTransform m = AffineTransform::translation(f.x, f.y);
  if (!t.isIdentity()) {
    m = m.concatenatedAfter(AffineTransform::translation(f.width / 2, f.height / 2))
            .concatenatedAfter(t)
            .concatenatedAfter(AffineTransform::translation(-f.width / 2, -f.height / 2));
  }
  return m;
}

// Beyond this, Cairo's fixed-point coordinates overflow and drawing stalls: such layers are
// treated as broken and not drawn.
constexpr double kMaxCoordinate = 1e7;

bool sane(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
         std::fabs(r.x) <= kMaxCoordinate && std::fabs(r.y) <= kMaxCoordinate && std::fabs(r.width) <= kMaxCoordinate &&
         std::fabs(r.height) <= kMaxCoordinate;
}

bool shows(const Layer& layer) { return !layer.isHidden() && layer.presentationOpacity() > 0; }

// Calls `visit` with each sublayer in drawing order: by z position, ties in their order. Sublayers
// already in that order (the usual case) are visited without a sorted copy.
template <typename Visit>
void inDrawingOrder(const Layer& layer, Visit visit) {
  const auto byZ = [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); };
  const auto& sublayers = layer.sublayers();
  if (std::is_sorted(sublayers.begin(), sublayers.end(),
                     [&byZ](const auto& a, const auto& b) { return byZ(a.get(), b.get()); })) {
    for (const auto& child : sublayers) visit(*child);
    return;
  }
  std::vector<Layer*> ordered;
  ordered.reserve(sublayers.size());
  for (const auto& child : sublayers) ordered.push_back(child.get());
  std::stable_sort(ordered.begin(), ordered.end(), byZ);
  for (Layer* child : ordered) visit(*child);
}

// Layers below one that is not drawn are not drawn either: a subtree left undrawn (hidden, or
// outside its clip) is not walked again while it stays so.
void forgetDrawn(Layer& layer) {
  if (!layer.drawRecord().drawn) return;
  layer.drawRecord().drawn = false;
  for (const auto& child : layer.sublayers()) forgetDrawn(*child);
}

bool finite(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

bool mayMove(const Layer& layer) { return layer.hasAnimations() && layer.presentationMayChange(animationClock().now()); }

// Stands for a subtree whose reach cannot be bounded (a transform beyond finite numbers).
const Rect kUnbounded(-1e300, -1e300, 2e300, 2e300);

struct Extent {
  Rect rect;
  bool lasting = true;  // no animation in the subtree may move or show something
};

// A box around everything `layer`'s subtree may draw, in the layer's own space. Layers draw
// inside their bounds (backgrounds, contents, text and borders alike), so it is the union of the
// bounds of the layers that show, each mapped by its transforms; a layer that masks to its
// bounds ends it. Kept on the layer until it or a descendant changes; worked out again at each
// composition while an animation in the subtree may change what shows.
Extent extentOf(Layer& layer) {
  Layer::DrawRecord& record = layer.drawRecord();
  if (record.extentKnown) return {record.extent, true};
  Extent extent{Rect(Point(0, 0), layer.presentationFrame().size()), !mayMove(layer)};
  if (!layer.masksToBounds()) {
    const Point origin = layer.boundsOrigin();
    const AffineTransform toLayer = AffineTransform::translation(-origin.x, -origin.y);
    for (const auto& child : layer.sublayers()) {
      if (mayMove(*child)) extent.lasting = false;
      if (!shows(*child) || !sane(child->presentationFrame())) continue;
      const AffineTransform childToLayer = toLayer.concatenatedAfter(localToParent(*child));
      if (!childToLayer.invertible()) continue;  // scaled to nothing: never drawn
      const Extent inner = extentOf(*child);
      extent.lasting = extent.lasting && inner.lasting;
      const Rect mapped = childToLayer.applyToRect(inner.rect);
      extent.rect = finite(mapped) ? extent.rect.united(mapped) : kUnbounded;
    }
  }
  record.extent = extent.rect;
  record.extentKnown = extent.lasting;
  return extent;
}

// `r` grown to whole pixels of the target and one more on each side: what is drawn wholly
// outside it cannot colour a pixel inside, whatever antialiasing and rounding do.
Rect toWholePixels(const Rect& r, double scale) {
  const Rect px = Rect(r.x * scale, r.y * scale, r.width * scale, r.height * scale).integral().insetBy(-1, -1);
  return {px.x / scale, px.y / scale, px.width / scale, px.height / scale};
}

struct CollectContext {
  Damage& damage;
  double scale = 1;
  bool cull = true;
  int layersWalked = 0;
};

// Collects damage and records where every layer is now. Returns the subtree's box. `clip` (in
// target points, grown to whole pixels) holds all that the layer's ancestors and the surface let
// show: a subtree wholly outside it is neither walked nor drawn.
Rect collect(Layer& layer, const AffineTransform& parentToTarget, const Rect& clip, CollectContext& context) {
  ++context.layersWalked;
  Damage& damage = context.damage;
  Layer::DrawRecord& record = layer.drawRecord();
  if (!shows(layer)) {
    if (record.drawn) damage.add(record.subtreeBox);
    forgetDrawn(layer);
    return {};
  }
  const AffineTransform toTarget = parentToTarget.concatenatedAfter(localToParent(layer));
  const Rect f = layer.presentationFrame();
  const Rect box = toTarget.applyToRect(Rect(0, 0, f.width, f.height));
  if (!sane(f) || !sane(box) || !toTarget.invertible()) {
    if (record.drawn) damage.add(record.subtreeBox);
    forgetDrawn(layer);
    return {};
  }
  if (context.cull) {
    const Rect reach = toTarget.applyToRect(extentOf(layer).rect);
    if (finite(reach) && !reach.intersects(clip)) {
      if (record.drawn) damage.add(record.subtreeBox);
      forgetDrawn(layer);
      return {};
    }
  }
  // Animated layers count as changed even when nobody advanced the animations since.
  const bool changed = !record.drawn || record.version != layer.version() || mayMove(layer);
  if (changed && record.drawn) damage.add(record.subtreeBox);
  else if (record.drawn && record.box != box) {
    damage.add(record.box);
    damage.add(box);
  }
  const Point origin = layer.boundsOrigin();
  const AffineTransform childToTarget = toTarget.concatenatedAfter(AffineTransform::translation(-origin.x, -origin.y));
  const Rect childClip = layer.masksToBounds() ? clip.intersection(toWholePixels(box, context.scale)) : clip;
  Rect subtree = box;
  for (const auto& child : layer.sublayers()) subtree = subtree.united(collect(*child, childToTarget, childClip, context));
  if (layer.masksToBounds()) subtree = box;
  if (changed) damage.add(subtree);
  record.box = box;
  record.subtreeBox = subtree;
  record.version = layer.version();
  record.drawn = true;
  return subtree;
}

struct DrawContext {
  const Damage* damage = nullptr;  // null: draw everything
  int layersDrawn = 0;
};

void drawTree(Layer& layer, cairo_t* cr, DrawContext& ctx) {
  if (!shows(layer) || !layer.drawRecord().drawn) return;  // hidden, or broken geometry
  if (ctx.damage && !ctx.damage->intersects(layer.drawRecord().subtreeBox)) return;
  const AffineTransform m = localToParent(layer);
  if (!m.invertible()) return;  // scaled to nothing
  ++ctx.layersDrawn;
  cairo_save(cr);
  cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
  cairo_transform(cr, &cm);
  const double opacity = layer.presentationOpacity();
  const bool group = opacity < 1;
  if (group) cairo_push_group(cr);
  // Clipping to a rounded outline makes Cairo mask every later drawing operation; drawing into
  // a group clipped to the plain rectangle and filling the outline with it once is cheaper, and
  // antialiases the rounded edge once (the background and border are drawn square inside).
  const bool rounded = layer.masksToBounds() && layer.clampedCornerRadius() > 0 && layer.maskedCorners() != 0;
  if (layer.masksToBounds()) {
    const Rect f = layer.presentationFrame();
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, f.width, f.height);
    cairo_clip(cr);
  }
  if (rounded) cairo_push_group(cr);
  layer.drawSelf(cr, rounded);
  if (!layer.sublayers().empty()) {
    cairo_save(cr);
    const Point origin = layer.boundsOrigin();
    cairo_translate(cr, -origin.x, -origin.y);
    inDrawingOrder(layer, [&](Layer& child) { drawTree(child, cr, ctx); });
    cairo_restore(cr);
  }
  layer.drawBorder(cr, rounded);
  if (rounded) {
    cairo_pop_group_to_source(cr);
    cairo_new_path(cr);
    layer.addOutlinePath(cr);
    cairo_fill(cr);
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

struct CoverSearch {
  const Layer* target = nullptr;
  bool reached = false;
  Rect shown;  // the part of the target that its ancestors let show, in root points
  bool hidden = false;
};

// Whether `layer`, drawn at `box` (already clipped) with `opacity` along its ancestors, paints
// every pixel of `area`.
bool paintsOver(const Layer& layer, const AffineTransform& toRoot, const Rect& box, double opacity, const Rect& area) {
  const std::optional<Color> background = layer.backgroundColor();
  if (!background || background->alpha < 1 || opacity < 1) return false;
  if (layer.clampedCornerRadius() > 0 && layer.maskedCorners() != 0) return false;
  if (toRoot.b != 0 || toRoot.c != 0) return false;  // turned or sheared: its box is not its outline
  return box.x <= area.x && box.y <= area.y && box.maxX() >= area.maxX() && box.maxY() >= area.maxY();
}

// Walks the tree in drawing order, as drawTree does, up to the target and on above it.
// `roundedClip`: an ancestor clips to a rounded outline, which its box overstates.
void searchCover(const Layer& layer, const AffineTransform& parentToRoot, const Rect& clip, double opacity,
                 bool roundedClip, CoverSearch& search) {
  if (search.hidden || !shows(layer)) return;
  const AffineTransform toRoot = parentToRoot.concatenatedAfter(localToParent(layer));
  const Rect f = layer.presentationFrame();
  const Rect box = toRoot.applyToRect(Rect(0, 0, f.width, f.height));
  if (!sane(f) || !sane(box) || !toRoot.invertible()) return;
  const double shown = opacity * layer.presentationOpacity();
  const Rect clipped = box.intersection(clip);
  if (&layer == search.target) {
    search.reached = true;
    search.shown = clipped;
    if (clipped.isEmpty()) {
      search.hidden = true;
      return;
    }
  } else if (search.reached && !roundedClip && paintsOver(layer, toRoot, clipped, shown, search.shown)) {
    search.hidden = true;
    return;
  }
  const Point origin = layer.boundsOrigin();
  const AffineTransform childToRoot = toRoot.concatenatedAfter(AffineTransform::translation(-origin.x, -origin.y));
  const Rect childClip = layer.masksToBounds() ? clipped : clip;
  const bool childRounded = roundedClip || (layer.masksToBounds() && layer.clampedCornerRadius() > 0 &&
                                            layer.maskedCorners() != 0);
  inDrawingOrder(layer, [&](Layer& child) { searchCover(child, childToRoot, childClip, shown, childRounded, search); });
}

}  // namespace

bool layerShowsNothing(Layer& target) {
  const OneInstantScope instant;
  CoverSearch search;
  search.target = &target;
  const Rect everywhere(-kMaxCoordinate, -kMaxCoordinate, 2 * kMaxCoordinate, 2 * kMaxCoordinate);
  searchCover(*target.rootLayer(), AffineTransform::identity(), everywhere, 1, false, search);
  return !search.reached || search.hidden;
}

std::uint64_t layerChangeCount() { return detail::layerChangeCount(); }

void Compositor::setClearColor(Color color) {
  if (color == clearColor_) return;
  clearColor_ = color;
  fullRedraw_ = true;
}

const Image& Compositor::compose(Layer& root, Size size, double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  const int pw = static_cast<int>(std::ceil(std::max(size.width, 0.0) * scale));
  const int ph = static_cast<int>(std::ceil(std::max(size.height, 0.0) * scale));
  stats_ = {};
  if (target_.isNull() || target_.width() != pw || target_.height() != ph || scale != scale_) {
    target_ = Image::create(pw, ph);
    fullRedraw_ = true;
  }
  size_ = size;
  scale_ = scale;
  if (target_.isNull()) return target_;

  // Every layer at one instant, and no clock reading at all while nothing animates.
  const OneInstantScope instant;
  Damage damage;
  for (const Rect& r : root.pendingDamage()) damage.add(r);
  root.pendingDamage().clear();
  CollectContext context{damage, scale, cullsClippedLayers_};
  collect(root, AffineTransform::identity(), toWholePixels(Rect(0, 0, size.width, size.height), scale), context);
  stats_.layersWalked = context.layersWalked;

  const bool full = fullRedraw_ || damage.rects.size() > kMaxDamageRects;
  fullRedraw_ = false;
  const Rect surfaceRect(0, 0, size.width, size.height);
  Damage clipped;
  if (full) clipped.rects.push_back(surfaceRect);
  else
    for (const Rect& r : damage.rects) {
      // Whole pixels, so antialiased edges are repainted completely.
      const Rect px = Rect(r.x * scale, r.y * scale, r.width * scale, r.height * scale).integral();
      const Rect back = Rect(px.x / scale, px.y / scale, px.width / scale, px.height / scale).intersection(surfaceRect);
      if (!back.isEmpty()) clipped.rects.push_back(back);
    }
  if (clipped.rects.empty()) return target_;

  cairo_t* cr = cairo_create(target_.surface());
  cairo_scale(cr, scale, scale);
  for (const Rect& r : clipped.rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, clearColor_.red, clearColor_.green, clearColor_.blue, clearColor_.alpha);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  DrawContext ctx;
  ctx.damage = full ? nullptr : &clipped;
  drawTree(root, cr, ctx);
  cairo_destroy(cr);
  cairo_surface_flush(target_.surface());

  stats_.damage = clipped.extents();
  stats_.layersDrawn = ctx.layersDrawn;
  stats_.fullRedraw = full;
  return target_;
}

}  // namespace platform::view
