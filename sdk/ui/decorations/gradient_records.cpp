/*
 * Converts the style core's gradient records into the specs setGradients draws. Geometry fields
 * are copied as they are, and each stop's packed colour and position go into parallel colour and
 * location lists.
 */
#include "ui/decorations/gradient_records.h"

#include "ui/decorations/color_hex32.h"

namespace vantrel {

std::vector<CuiGradientSpec> gradientSpecsFromRecords(const CUIGradient* records, std::uint32_t count) {
  std::vector<CuiGradientSpec> specs;
  // A null record array gives an empty list, whatever the count.
  if (!records) return specs;
  for (std::uint32_t i = 0; i < count; ++i) {
    const CUIGradient& r = records[i];
    if (r.stopCount < 2 || !r.stops) continue;
    CuiGradientSpec spec;
    // Kind 1 is radial; every other kind value is drawn as linear.
    spec.isRadial = r.kind == 1;
    spec.angle = r.angle;
    spec.shape = r.shape;
    spec.extent = r.extent;
    spec.cx = r.cx;
    spec.cy = r.cy;
    spec.rx = r.rx;
    spec.ry = r.ry;
    spec.rUnitX = r.rUnitX;
    spec.rUnitY = r.rUnitY;
    for (std::uint32_t s = 0; s < r.stopCount; ++s) {
      spec.colors.push_back(colorFromHex32(r.stops[s].color));
      spec.locations.push_back(r.stops[s].position);
    }
    specs.push_back(std::move(spec));
  }
  return specs;
}

}  // namespace vantrel
