#pragma once
// Hosts the UI store's screens, widgets, toasts and the 2D and 3D scene views in a root view
// without a window (800 x 600 points at one pixel per point until resized), through the same content host
// as the application's window: an opened screen fills the root, the layout pass sets the store's
// size (calling the script's resize listener) and lays out the screen and the widgets. The root's
// view animations run on the view layer's frame ticker, as in the window, and its events go
// through an event dispatcher that the store knows as the window's.

#include "platform/view/compositor.h"
#include "platform/view/event_dispatcher.h"
#include "platform/view/frame_ticker.h"
#include "platform/view/image.h"
#include "platform/view/view.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include <memory>
#include <string>

namespace vantrel {

class CreatorUIStore;
class VantrelEngine;
class WindowContentHost;

class OffscreenRoot final : public platform::view::ViewHost {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;
  // Limits of resize(): sides in points, pixels per point, and sides in pixels.
  static constexpr double kMaxSide = 4096;
  static constexpr double kMaxRatio = 4;
  static constexpr double kMaxPixelSide = 8192;

  // Sets the store's hooks and runs the first layout pass. The store must outlive the root.
  explicit OffscreenRoot(CreatorUIStore& store);
  ~OffscreenRoot();
  OffscreenRoot(const OffscreenRoot&) = delete;
  OffscreenRoot& operator=(const OffscreenRoot&) = delete;

  platform::view::Size contentSize() const override { return size_; }
  double pixelRatio() const { return ratio_; }
  // What a window resize does: the root takes `size` points at `ratio` pixels per point, the
  // layout pass gives the store the size and lays the screen and widgets out, and the scene
  // views size their drawables. False, changing nothing, for sides outside 1 to kMaxSide, a
  // ratio not above 0 or above kMaxRatio, or more than kMaxPixelSide pixels a side.
  bool resize(platform::view::Size size, double ratio);

  // Scenes the engine's scripts open show in views beneath the UI, as in the window, made at
  // the root's pixel ratio.
  void showSceneViews(VantrelEngine& engine);

  // The 2D scene view while the content host shows one, else null.
  Rezazad2OView* view2d() const;
  // The 3D scene view while the content host shows one, else null.
  ZoduvorIZOdar* view3d() const;
  platform::view::View& root() { return *root_; }
  WindowContentHost& content() { return *content_; }
  platform::view::EventDispatcher& events() { return events_; }
  // The root composed now as the window would show it, over white, at the pixel ratio: GL
  // frames (the scene views' last drawn frames) beneath the UI. The image is the root's own and
  // changes with the next call.
  const platform::view::Image& compose();
  // Draws the root as the window would show it, over white, at the pixel ratio.
  bool writePng(const std::string& path, std::string* error = nullptr);

 private:
  CreatorUIStore& store_;
  std::shared_ptr<platform::view::View> root_;
  std::shared_ptr<WindowContentHost> content_;
  platform::view::EventDispatcher events_;
  platform::view::Compositor compositor_;
  platform::view::FrameTicker ticker_;
  platform::view::Size size_{kWidth, kHeight};
  double ratio_ = 1;
};

}  // namespace vantrel
