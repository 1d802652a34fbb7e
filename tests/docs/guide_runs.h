#pragma once
// Runs the guide's examples through vantrel-script as a reader runs them: each in a folder of its
// own beside the files the guide shows, with the switches its marker names, its addresses made
// those of a server on this machine, and the storage folder the caller gives. A few lines put in
// front of an example record what it prints through console and end the run once it printed the
// console lines the guide shows (the runtime's own lines shown among them come before one).

#include "guide_document.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing {

struct ExampleRun {
  int status = -1;
  std::string output;          // standard output, then standard error
  std::string standardOutput;  // standard output alone
  std::string standardError;   // standard error alone
  // What the example's world printed through console, as the lines in front of it recorded
  // them; none for an example that ends by itself, or whose world another replaced.
  std::optional<std::vector<std::string>> console;
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to);

// The guide's server address (http://127.0.0.1:8080, and its ws:// form) made `httpBase`
// ("http://127.0.0.1:<port>").
std::string withServer(const std::string& text, const std::string& httpBase);

// `text` with the addresses of a server at `httpBase` made the guide's (http://127.0.0.1:8080 and
// its ws:// form): what a reader running the guide's server sees.
std::string withGuideServer(const std::string& text, const std::string& httpBase);

// Whether a line the guide shows after an example is one the runtime prints by itself (a fetch's
// "[Fetch] " line, a WebSocket's "[WsConnection] " line, a "Vantrel: " or "vantrel-script: "
// line), not one the example prints through console.
bool isRuntimeLine(const std::string& line);

// The lines the example prints through console, of those shown after it.
std::vector<std::string> consoleLines(const GuideExample& example);

// Whether `printed` (its addresses the guide's) is the line `shown`: the same text, but where the
// guide shows a fetch's time ("[Fetch] <url> time: 0.0s") any number of seconds is the same line.
bool sameLine(const std::string& shown, const std::string& printed);

// The lines the example is shown to print, in order, among `output`'s (its addresses those of
// `httpBase`): the first shown line that was not printed, or none when all were.
std::optional<std::string> missingLine(const GuideExample& example, const std::string& output,
                                       const std::string& httpBase = "http://127.0.0.1:8080");

// The lines of a recorded run's standard output that a reader sees and the guide does not tell
// of: neither printed through the example's console, nor shown after the example, nor written
// anywhere in `guideText` (numbers aside, as a line whose seconds vary is named there), nor
// beginning with a text the guide quotes as a line's beginning (ending in ": ").
std::vector<std::string> untoldLines(const GuideExample& example, const ExampleRun& run, const std::string& httpBase,
                                     const std::string& guideText);

// One word for the shell.
std::string shellWord(const std::string& word);

// The example's code with the lines that record its output and end its run, its addresses those
// of `httpBase`.
std::string recordedCode(const GuideExample& example, const std::string& httpBase);

// Runs `code` (what app.js holds) as the example, as `vantrel-script app.js` from its folder: the
// guide's files beside it, its addresses those of `httpBase`, `dataHome` as XDG_DATA_HOME. The
// folder goes afterwards.
ExampleRun runExampleCode(const GuideExample& example, const std::string& code, const std::string& httpBase,
                          const std::filesystem::path& dataHome);

// The example as the guide shows it, recorded (recordedCode), unless it ends by itself.
ExampleRun runExample(const GuideExample& example, const std::string& httpBase, const std::filesystem::path& dataHome);

// A private folder under the temporary folder, or an empty path.
std::filesystem::path privateFolder(const std::string& prefix);

// The guide's files, by name; the guide's examples, in its order.
std::map<std::string, std::string> guideFilesOrNone();
std::vector<GuideExample> guideExamplesOrNone();

}  // namespace vantrel::testing
