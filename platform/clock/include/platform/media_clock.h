#pragma once
// Monotonic host time in seconds, for frame clocks and animations. Never goes backwards and is
// unaffected by changes of the wall clock.

namespace platform {

double mediaTime();

// Wall-clock seconds since the Unix epoch, for timing reports.
double wallTime();

}  // namespace platform
