// vantrel: the application. Opens the window "Vantrel Linux", wires the engine, runs the
// provenance script and the launcher from the application's resource folder with the command
// line, and hosts what the UI store asks for in the window's content view. Closing the window,
// SIGINT or SIGTERM end it.

#include "application_shell.h"
#include "command_line.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The shell while its main loop runs: a signal then ends the run as a closed window does.
ApplicationShell* runningShell = nullptr;

gboolean quitOnSignal(gpointer) {
  if (runningShell != nullptr) {
    runningShell->endRun();
  } else {
    platform::quitMainLoop();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  if (const std::optional<EarlyAnswer> answer = answerBeforeStart(arguments)) {
    std::fputs(answer->text.c_str(), answer->exitStatus == 0 ? stdout : stderr);
    return answer->exitStatus;
  }
  // Before anything runs, so that an early signal still ends the run in order.
  g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
  g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
  int status = 0;
  {
    ApplicationShell shell(std::move(arguments));
    status = shell.start();
    if (status != 0) return status;
    runningShell = &shell;
    platform::runMainLoop();
    runningShell = nullptr;
    shell.prepareForProcessEnd();
  }
  // The shell's teardown wrote the stores and closed the window. The end does not wait for the
  // libraries' own exit work (a 3D driver finishing its shaders, GL and X teardown): the system
  // frees what they hold.
  std::fflush(nullptr);
  std::_Exit(status);
}
