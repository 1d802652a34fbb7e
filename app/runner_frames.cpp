/*
 * Draws the offscreen root's scene views from a GLib timeout that fires about every 16 ms, passing
 * the animation manager's clock in milliseconds. The destructor removes the timeout source, so the
 * timer cannot call into a destroyed object.
 */
#include "runner_frames.h"

#include "engine/animation_manager.h"
#include "offscreen_root.h"
#include "runtime/vantrel_engine.h"

#include <cstdint>
#include <memory>

namespace vantrel {
namespace {

constexpr guint kFrameMilliseconds = 16;

bool shown(const platform::view::View* view) {
  // A view counts as shown only when it sits in a view tree and is not hidden, so a scene view
  // that was made but never placed is skipped.
  return view != nullptr && view->superview() != nullptr && !view->isHidden();
}

}  // namespace

RunnerFrames::RunnerFrames(VantrelEngine& engine, OffscreenRoot& root) : engine_(engine), root_(root) {
  source_ = g_timeout_add(
      kFrameMilliseconds,
      [](gpointer self) -> gboolean {
        static_cast<RunnerFrames*>(self)->tick();
        return G_SOURCE_CONTINUE;
      },
      this);
}

RunnerFrames::~RunnerFrames() {
  if (source_ != 0) g_source_remove(source_);
}

void RunnerFrames::tick() {
  // The manager's clock is in seconds; for example, 2.5 s becomes 2500 ms, which the 3D view gets
  // truncated to a whole number.
  const double nowMs = engine_.animationManager().now() * 1000.0;
  // A frame's scripts may close its scene: the view is held to the end of its frame.
  if (Rezazad2OView* view = root_.view2d(); shown(view)) {
    const std::shared_ptr<platform::view::View> held = view->shared_from_this();
    view->drawFrame(nowMs);
  }
  if (ZoduvorIZOdar* view = root_.view3d(); shown(view)) {
    const std::shared_ptr<platform::view::View> held = view->shared_from_this();
    view->drawFrame(static_cast<int64_t>(nowMs));
  }
}

}  // namespace vantrel
