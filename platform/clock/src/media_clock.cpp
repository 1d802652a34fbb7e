/*
 * Returns GLib's monotonic and wall clocks, kept in microseconds, as seconds.
 */
#include "platform/media_clock.h"

#include <glib.h>

namespace platform {

double mediaTime() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

double wallTime() { return static_cast<double>(g_get_real_time()) / 1e6; }

}  // namespace platform
