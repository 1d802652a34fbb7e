#pragma once
// Collects outline commands into subpaths of cubic segments.

#include <vector>

#include "vectorine/svg_records.h"

namespace vectorine {

class SVGSubpathBuilder {
 public:
  void moveTo(SVGPoint p);
  // A straight segment, stored as a cubic with its control points on the line.
  void lineTo(SVGPoint p);
  void cubicTo(SVGPoint c1, SVGPoint c2, SVGPoint end);
  void quadTo(SVGPoint control, SVGPoint end);
  void close();

  SVGPoint current() const { return current_; }
  // Subpaths with at least one segment; a lone move is dropped.
  std::vector<SVGSubpath> finish();

 private:
  void ensureOpen();
  void flush();

  std::vector<SVGSubpath> done_;
  SVGSubpath open_;
  bool hasOpen_ = false;
  SVGPoint current_;
};

// Appends the cubics of an elliptical arc from the builder's current point to `end`.
void appendSVGArc(SVGSubpathBuilder& builder, double rx, double ry, double xAxisRotationDegrees,
                  bool largeArc, bool sweep, SVGPoint end);

}  // namespace vectorine
