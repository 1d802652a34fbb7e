#pragma once
// Errors of the X server. Xlib's own handler prints "X Error of failed request" and ends the
// process at the first one; a window that another client destroyed makes every later request on
// it fail, so that handler would end a run whose window merely went away, before its stores are
// written. The handler installed here ends nothing: an error saying that a window of ours no
// longer exists marks that window gone (its owner then closes it as a closed window), and any
// other error is reported on standard error and the run goes on.

#include <atomic>
#include <memory>

namespace platform::view::detail {

// Installs the handler for the whole process. Call after the window system started, and again
// after it started anew: SDL's video installs a handler of its own at each start, which this one
// replaces.
void installXErrorHandler();

// Watches an X window of this process: the flag turns true once the server says the window does
// not exist (or forgetXWindow is called), and errors about it are not reported from then on.
// Safe from any thread; the error handler may run on whichever thread talks to the server.
std::shared_ptr<std::atomic<bool>> watchXWindow(unsigned long window);
// The window is being destroyed by its owner: late errors about it are expected and not reported.
void forgetXWindow(unsigned long window);

}  // namespace platform::view::detail
