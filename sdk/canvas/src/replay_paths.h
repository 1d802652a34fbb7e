#pragma once
// Path pieces whose Cairo calls need care: arcs by direction, rounded rectangles, quadratic curves.

#include <cairo.h>

namespace vantrel::canvas {

// An arc around (x, y). Direction false runs through decreasing angles, true through increasing
// ones (clockwise on the y-down surface). Sweeps are reduced to at most one full turn first, so
// that huge angles cannot keep Cairo turning for ever. Adds a line from the current point. An arc
// beyond Cairo's coordinate range is left out.
void addArc(cairo_t* cr, double x, double y, double radius, double startAngle, double endAngle, bool increasing);

// A closed rounded rectangle; r = min(radius, w/2), then min(r, h/2), then 0 when negative
// (or beyond Cairo's coordinate range).
void addRoundRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// A quadratic curve from the current point; nothing without a current point.
void addQuadraticCurve(cairo_t* cr, double cpx, double cpy, double x, double y);

}  // namespace vantrel::canvas
