/*
 * Builds the usage and version texts and decides, from the switches alone, whether the process
 * answers and exits before any start-up. answerBeforeStart walks the arguments after the
 * executable only while they begin with "-". The first informing switch returns its text with
 * status 0, and the first unknown one returns the usage with status 2. The verify switches pass
 * through for the shell to read. No state is kept between calls.
 */
#include "command_line.h"

#include "system_info.h"

namespace {

// The text --help prints, and the tail of every unknown-switch answer; it states the rules that
// projectRefusal and launchArgument apply, so it must change with them.
constexpr const char* kUsage = R"(Usage: vantrel [PROJECT] [ARGUMENT...]
       vantrel --verify | --verify-launcher
       vantrel --help | --version

Runs a script application in a window titled "Vantrel Linux".

PROJECT is the script to open, the first argument that is not a switch:
  path/to/app.js           a local script file ending ".js"; fetchLocal() finds the files beside it
  https://host/app.js      any https URL
  http://127.0.0.1:PORT/app.js
                           http only from this machine (localhost, 127.x.x.x, [::1])
URLs carry no user name or password; a redirect is followed only to a URL these rules allow,
and the project runs as the URL it ends at (its stores are that origin's). A PROJECT that is
missing, a folder or unreadable ends the start with a line saying why (exit status 1); a file
not ending ".js" or a URL these rules refuse is named with the reason on a line and on the
launcher's home screen. Without PROJECT the launcher opens app.js beside the executable or in
the resource folder, else it shows its home screen. Every argument, the executable first,
reaches the launcher script's launch() as a JSON array. Switches go before PROJECT: what
follows it is the project's. An unknown switch prints the usage and exits with status 2.

Switches:
  --verify             run the bundled self-test without a window: "[verify] ..." lines, exit 0 or 1
  --verify-launcher    check that the launcher opens something that draws, without a window
  -h, --help           print this text and exit
  --version            print the version and exit

Environment:
  DISPLAY              the X display for the window and for 3D (WAYLAND_DISPLAY works for 2D and UI)
  VANTREL_APP_RESOURCES
                       the application's resource folder (default: "resources" beside the executable)
  VANTREL_SCREENSHOT   save the window to this PNG file after VANTREL_SCREENSHOT_SECONDS (default 3)
  VANTREL_AUDIO_SINK   "fake" plays media without a sound device
  VANTREL_2D_GL        surfaceless, device, default or none: the GL path of the 2D renderer
  VANTREL_3D_BACKEND   "noop" runs 3D scenes without drawing
  XDG_DATA_HOME        stored data lives in $XDG_DATA_HOME/Vantrel (default ~/.local/share/Vantrel)

The script guide is docs/scripting.md in the source tree.
)";

}  // namespace

std::string usageText() { return kUsage; }

std::string versionText() {
  // Ends with a newline, so the caller can print it as it stands.
  return std::string("vantrel ") + VANTREL_VERSION + " (script runtime " + kAppVersion + ")\n";
}

std::optional<EarlyAnswer> answerBeforeStart(const std::vector<std::string>& arguments) {
  // Switches stand before the project; from the project on, every argument is the project's.
  for (size_t i = 1; i < arguments.size() && arguments[i].starts_with('-'); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return EarlyAnswer{usageText(), 0};
    if (argument == "--version") return EarlyAnswer{versionText(), 0};
    // Known but not informing; ApplicationShell finds them again through switchGiven.
    if (argument == "--verify" || argument == "--verify-launcher") continue;
    // Told as it was typed, but on one line whatever it holds.
    std::string shown;
    // Control bytes below space become '?' (so "--x\n" shows as "--x?"). The unsigned cast keeps
    // bytes from 0x80 up as they are.
    for (const char c : argument) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return EarlyAnswer{"vantrel: unknown switch " + shown + "\n\n" + usageText(), 2};
  }
  // Also the answer for an empty list or the executable alone.
  return std::nullopt;
}
