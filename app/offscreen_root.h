#pragma once
// Hosts the UI store's screens and widgets in a root view without a window, the way the
// application's window does: an opened screen fills the root and is laid out at its size,
// widgets lie over it, toasts are printed.

#include "platform/view/view.h"

#include <memory>
#include <string>

namespace vantrel {

class CreatorUIStore;

class OffscreenRoot {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;

  // Sets the store's hooks, size and insets. The root must outlive the store's use of them.
  explicit OffscreenRoot(CreatorUIStore& store);
  ~OffscreenRoot();
  OffscreenRoot(const OffscreenRoot&) = delete;
  OffscreenRoot& operator=(const OffscreenRoot&) = delete;

  platform::view::View& root() { return *root_; }
  // Draws the root as the window would show it, over white.
  bool writePng(const std::string& path, std::string* error = nullptr);

 private:
  CreatorUIStore& store_;
  std::shared_ptr<platform::view::View> root_;
  std::shared_ptr<platform::view::View> screenView_;
};

}  // namespace vantrel
