#pragma once

namespace creator3d {

// Ends a warm-up: the View gets its viewport and culling back, the warm-up objects go.
void warmCleanup();

}  // namespace creator3d
