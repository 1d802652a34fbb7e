// vantrel: runs a script application. For now it evaluates one script file in a script world
// with `console`, runs the main loop until nothing is left to do, and exits.

#include "engine/console_handler.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"

#include <glib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

bool readFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream contents;
  contents << file.rdbuf();
  text = contents.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    platform::printErrorLine("usage: vantrel <script.js>");
    return 2;
  }
  const std::string path = argv[1];
  std::string code;
  if (!readFile(path, code)) {
    platform::printErrorLine("vantrel: cannot read " + path);
    return 1;
  }

  JSGlobalContextRef world = vantrel::newScriptContext();
  vantrel::ConsoleHandler console;
  console.install(world);
  vantrel::evaluateScript(world, code, path);

  // Work the script queued (settles, posted callbacks) runs before the process ends.
  while (g_main_context_pending(nullptr)) platform::pumpMainLoop();

  vantrel::clearExceptionHandler(world);
  JSGlobalContextRelease(world);
  return 0;
}
