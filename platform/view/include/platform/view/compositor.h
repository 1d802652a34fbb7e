#pragma once
// Draws a layer tree into one RGBA surface. After the first frame only the damaged area (layers
// that changed, moved, appeared or went away) is drawn again; the rest of the last frame stays.
// Subtrees wholly outside what their clipping ancestors and the surface let show (the rows of a
// scrolled list out of view) are neither walked nor drawn.

#include "platform/view/geometry.h"
#include "platform/view/image.h"
#include "platform/view/layer.h"

#include <cstdint>
#include <vector>

namespace platform::view {

class Compositor {
 public:
  // Composes `root` into a surface of `size` points at `scale` pixels per point and returns it.
  // The image is the compositor's own and changes with the next call; copy it to keep it.
  const Image& compose(Layer& root, Size size, double scale = 1.0);

  // The next composition draws everything.
  void invalidate() { fullRedraw_ = true; }

  // The background the surface is cleared to (transparent by default).
  void setClearColor(Color color);

  // Whether subtrees outside their clip are skipped (the default). Off, every layer that shows
  // is walked, and drawn where damaged; the pixels are the same.
  void setCullsClippedLayers(bool cull) { cullsClippedLayers_ = cull; }

  struct Stats {
    Rect damage;           // in points; empty when nothing was drawn
    int layersWalked = 0;  // looked at to collect the damage
    int layersDrawn = 0;
    bool fullRedraw = false;
  };
  const Stats& lastStats() const { return stats_; }

 private:
  Image target_;
  Size size_;
  double scale_ = 1;
  bool fullRedraw_ = true;
  Color clearColor_ = Color::clear();
  bool cullsClippedLayers_ = true;
  Stats stats_;
};

// Whether no pixel of `target` would show in a composition of its tree now: it or an ancestor is
// hidden or fully transparent, it has no area or its ancestors clip it away, or a layer drawn
// above it (later in drawing order, its own sublayers included) hides all of it - one with an
// opaque background at whole opacity, square corners and neither rotation nor shear, whose box
// (clipped as it is drawn) holds the part of `target` that shows. Layers that may hide it only
// in part, or only through their contents, count as letting it show. Reads the animation clock
// at most once.
bool layerShowsNothing(Layer& target);

// A count that every change of any layer moves on (a property, its contents, a sublayer added or
// taken away): while it stands still and no animation runs, what layerShowsNothing answered
// still holds.
std::uint64_t layerChangeCount();

}  // namespace platform::view
