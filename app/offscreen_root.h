#pragma once
// Hosts the UI store's screens, widgets and toasts in an 800 x 600 root view without a window,
// through the same content host as the application's window: an opened screen fills the root,
// the layout pass sets the store's size (calling the script's resize listener) and lays out the
// screen and the widgets. The root's view animations run on the view layer's frame ticker, as
// in the window, and its events go through an event dispatcher that the store knows as the
// window's.

#include "platform/view/compositor.h"
#include "platform/view/event_dispatcher.h"
#include "platform/view/frame_ticker.h"
#include "platform/view/image.h"
#include "platform/view/view.h"

#include <memory>
#include <string>

namespace vantrel {

class CreatorUIStore;
class WindowContentHost;

class OffscreenRoot final : public platform::view::ViewHost {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;

  // Sets the store's hooks and runs the first layout pass. The store must outlive the root.
  explicit OffscreenRoot(CreatorUIStore& store);
  ~OffscreenRoot();
  OffscreenRoot(const OffscreenRoot&) = delete;
  OffscreenRoot& operator=(const OffscreenRoot&) = delete;

  platform::view::Size contentSize() const override { return {kWidth, kHeight}; }
  platform::view::View& root() { return *root_; }
  WindowContentHost& content() { return *content_; }
  platform::view::EventDispatcher& events() { return events_; }
  // The root composed now as the window would show it, over white, one pixel per point.
  // The image is the root's own and changes with the next call.
  const platform::view::Image& compose();
  // Draws the root as the window would show it, over white.
  bool writePng(const std::string& path, std::string* error = nullptr);

 private:
  CreatorUIStore& store_;
  std::shared_ptr<platform::view::View> root_;
  std::shared_ptr<WindowContentHost> content_;
  platform::view::EventDispatcher events_;
  platform::view::Compositor compositor_;
  platform::view::FrameTicker ticker_;
};

}  // namespace vantrel
