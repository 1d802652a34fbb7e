#pragma once
// Sets the current path aside for a drawing that needs a path of its own (rectangles, text,
// images), and puts it back afterwards: those drawings leave the script's path untouched.

#include <cairo.h>

namespace vantrel::canvas {

class PathKeeper {
 public:
  explicit PathKeeper(cairo_t* cr) : cr_(cr) {
    // Any path with content has a current point; an empty one needs no copy.
    if (cairo_has_current_point(cr_)) path_ = cairo_copy_path(cr_);
    cairo_new_path(cr_);
  }
  ~PathKeeper() {
    cairo_new_path(cr_);
    if (path_ != nullptr) {
      if (path_->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path_);
      cairo_path_destroy(path_);
    }
  }
  PathKeeper(const PathKeeper&) = delete;
  PathKeeper& operator=(const PathKeeper&) = delete;

 private:
  cairo_t* cr_;
  cairo_path_t* path_ = nullptr;
};

}  // namespace vantrel::canvas
