#include "svg_subpath_builder.h"

namespace vectorine {

void SVGSubpathBuilder::flush() {
  if (hasOpen_ && !open_.curves.empty()) done_.push_back(std::move(open_));
  open_ = SVGSubpath{};
  hasOpen_ = false;
}

void SVGSubpathBuilder::moveTo(SVGPoint p) {
  flush();
  open_.start = p;
  hasOpen_ = true;
  current_ = p;
}

// Drawing after a close (or before any move) starts a new subpath at the current point.
void SVGSubpathBuilder::ensureOpen() {
  if (!hasOpen_ || open_.isClosed) moveTo(current_);
}

void SVGSubpathBuilder::lineTo(SVGPoint p) {
  ensureOpen();
  const SVGPoint a = current_;
  open_.curves.push_back({{a.x + (p.x - a.x) / 3.0, a.y + (p.y - a.y) / 3.0},
                          {a.x + (p.x - a.x) * 2.0 / 3.0, a.y + (p.y - a.y) * 2.0 / 3.0},
                          p});
  current_ = p;
}

void SVGSubpathBuilder::cubicTo(SVGPoint c1, SVGPoint c2, SVGPoint end) {
  ensureOpen();
  open_.curves.push_back({c1, c2, end});
  current_ = end;
}

void SVGSubpathBuilder::quadTo(SVGPoint q, SVGPoint end) {
  const SVGPoint a = current_;
  cubicTo({a.x + 2.0 / 3.0 * (q.x - a.x), a.y + 2.0 / 3.0 * (q.y - a.y)},
          {end.x + 2.0 / 3.0 * (q.x - end.x), end.y + 2.0 / 3.0 * (q.y - end.y)}, end);
}

void SVGSubpathBuilder::close() {
  if (!hasOpen_) return;
  const SVGPoint start = open_.start;
  // The closing edge is a segment of its own, so the subpath holds every edge it draws.
  if (!open_.curves.empty() && (current_.x != start.x || current_.y != start.y)) lineTo(start);
  open_.isClosed = true;
  flush();
  // The current point stays at the start; the next drawing command reopens from there.
  current_ = start;
}

std::vector<SVGSubpath> SVGSubpathBuilder::finish() {
  flush();
  return std::move(done_);
}

}  // namespace vectorine
