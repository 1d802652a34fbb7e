#pragma once
// The clock of the headless 2D renders, in milliseconds: 0 at process start, 16 more for every
// headless 2D frame, never reset, so successive renders continue it.

namespace vantrel::Headless2DClock {

double now();

}  // namespace vantrel::Headless2DClock
