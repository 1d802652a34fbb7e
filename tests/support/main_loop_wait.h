#pragma once
// Runs the default main loop for a while, as the application's own loop would run it.
#include <glib.h>

namespace vantrel::testing {

// Runs the main loop for `ms` milliseconds.
inline void runFor(unsigned ms) {
  bool done = false;
  g_timeout_add(ms, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace vantrel::testing
