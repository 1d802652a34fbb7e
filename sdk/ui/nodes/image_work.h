#pragma once
// Background work of the picture nodes (decoding downloads, parsing and rasterising SVG): a few
// shared worker threads, so that many nodes do not start many threads. Work must hop back to
// the main loop before it touches a view.

#include <functional>

namespace vantrel {

void runImageWork(std::function<void()> work);

}  // namespace vantrel
