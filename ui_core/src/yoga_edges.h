#pragma once
// Which Yoga edge a position property names; shared by numeric and text application.

#include <cstdint>

#include <yoga/Yoga.h>

#include "fnv_hash.h"

namespace cuicore {

inline bool positionEdgeOf(uint32_t id, YGEdge& edge) {
  switch (id) {
    case propId("left"): edge = YGEdgeLeft; return true;
    case propId("top"): edge = YGEdgeTop; return true;
    case propId("right"): edge = YGEdgeRight; return true;
    case propId("bottom"): edge = YGEdgeBottom; return true;
    case propId("start"): edge = YGEdgeStart; return true;
    case propId("end"): edge = YGEdgeEnd; return true;
    case propId("inset"): edge = YGEdgeAll; return true;
    default: return false;
  }
}

}  // namespace cuicore
