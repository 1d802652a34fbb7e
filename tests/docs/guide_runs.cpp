/*
 * Runs the guide's examples through the script runner and compares what they print with what the
 * guide shows. runExample puts kPrelude in front of an example's code (recordedCode) unless its
 * marker names a status. runExampleCode then writes the code as app.js in a private folder beside
 * the guide's files, runs the runner there with a fixed environment, and gathers standard output,
 * standard error and the recorded console lines (recordIn). missingLine and untoldLines read that
 * output against the guide: printed addresses are first turned back into the guide's with
 * withGuideServer, and sameLine lets a fetch's time differ.
 */
#include "guide_runs.h"

#include "runner_script.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Records what the example prints through console and ends the run once it printed the lines
// the guide shows (or, when the guide shows none, a moment after it ran), printing the record
// on one line of its own first.
constexpr const char* kPrelude = R"JS((function () {
  var expected = __EXPECTED__;
  var native = console, seen = 0, finishing = false, record = [];
  function finish() {
    if (finishing) return;
    finishing = true;
    setTimeout(function () {
      native.log("__RECORD__" + JSON.stringify(record));
      test.exit(0);
    }, 100);
  }
  var wrapped = {};
  ["log", "info", "warn", "error"].forEach(function (name) {
    wrapped[name] = function (value) {
      native[name](value);
      String(value).split("\n").forEach(function (line) {
        record.push(line);
        if (seen < expected.length && line === expected[seen]) seen += 1;
      });
      if (expected.length > 0 && seen === expected.length) finish();
    };
  });
  globalThis.console = wrapped;
  if (expected.length === 0) setTimeout(finish, 500);
})();
)JS";

// Put in place of __RECORD__ in kPrelude, so the record line reads this mark followed by a JSON
// array; recordIn finds that line by it and untoldLines skips it.
constexpr const char* kRecordMark = "guide-console: ";

// Empty parts are dropped, so "a,,b," gives two words; runExampleCode splits the marker's switches
// with it.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// Reads only the first line carrying the mark: the JSON from after it to the line's end, or to the
// output's end when no newline follows. parse runs without exceptions, so broken JSON gives a
// discarded value, which is not an array and yields none. Entries that are not strings are kept as
// their JSON text.
std::optional<std::vector<std::string>> recordIn(const std::string& output) {
  const size_t at = output.find(kRecordMark);
  if (at == std::string::npos) return std::nullopt;
  const size_t from = at + std::strlen(kRecordMark);
  const size_t end = output.find('\n', from);
  const nlohmann::json lines =
      nlohmann::json::parse(output.substr(from, end == std::string::npos ? end : end - from), nullptr, false);
  if (!lines.is_array()) return std::nullopt;
  std::vector<std::string> record;
  for (const auto& line : lines) record.push_back(line.is_string() ? line.get<std::string>() : line.dump());
  return record;
}

}  // namespace

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again: replaceAll("aa", "a", "ab") gives "abab".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string withServer(const std::string& text, const std::string& httpBase) {
  const std::string host = httpBase.substr(std::string("http://").size());
  return replaceAll(replaceAll(text, "http://127.0.0.1:8080", httpBase), "ws://127.0.0.1:8080", "ws://" + host);
}

std::string withGuideServer(const std::string& text, const std::string& httpBase) {
  // The inverse of withServer, applied to each printed line before it is compared with the guide,
  // so a run against any port reads as one against the guide's port 8080.
  const std::string host = httpBase.substr(std::string("http://").size());
  return replaceAll(replaceAll(text, httpBase, "http://127.0.0.1:8080"), "ws://" + host, "ws://127.0.0.1:8080");
}

bool isRuntimeLine(const std::string& line) {
  for (const char* tag : {"[Fetch] ", "[WsConnection] ", "Vantrel: ", "vantrel-script: "}) {
    // rfind from position 0 only tests whether the line starts with the tag.
    if (line.rfind(tag, 0) == 0) return true;
  }
  return false;
}

// These, in order, are what kPrelude waits for before ending the run; the runtime's own lines are
// left out because they do not pass through the wrapped console.
std::vector<std::string> consoleLines(const GuideExample& example) {
  std::vector<std::string> lines;
  for (const std::string& line : example.prints) {
    if (!isRuntimeLine(line)) lines.push_back(line);
  }
  return lines;
}

bool sameLine(const std::string& shown, const std::string& printed) {
  if (shown == printed) return true;
  // "[Fetch] <url> time: <seconds, one decimal>s": the seconds differ from run to run.
  auto timeAt = [](const std::string& line) -> size_t {
    // timeAt yields where " time: " starts, but only on a "[Fetch] " line whose end is digits, a
    // point, exactly one digit and "s"; otherwise it yields npos, and such a line must match
    // exactly.
    const size_t at = line.rfind(" time: ");
    if (line.rfind("[Fetch] ", 0) != 0 || at == std::string::npos) return std::string::npos;
    const std::string seconds = line.substr(at + 7);
    const size_t point = seconds.find('.');
    // Size point + 3 covers the point, one digit and the "s": "12.3s" has its point at 2 and size
    // 5, while "1.75s" and ".5s" are refused.
    const bool digits = point != std::string::npos && point > 0 && seconds.size() == point + 3 &&
                        seconds.back() == 's' && std::isdigit(static_cast<unsigned char>(seconds[point + 1])) &&
                        std::all_of(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(point),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    return digits ? at : std::string::npos;
  };
  const size_t shownAt = timeAt(shown), printedAt = timeAt(printed);
  return shownAt != std::string::npos && printedAt != std::string::npos &&
         shown.compare(0, shownAt, printed, 0, printedAt) == 0 && shownAt == printedAt;
}

std::optional<std::string> missingLine(const GuideExample& example, const std::string& output,
                                       const std::string& httpBase) {
  std::istringstream printed(output);
  size_t next = 0;
  // A single pass in which each printed line can match only the next shown line. Shown lines must
  // therefore appear in their order, with any other lines between them, and a line shown twice
  // needs two printed lines.
  for (std::string line; next < example.prints.size() && std::getline(printed, line);) {
    if (sameLine(example.prints[next], withGuideServer(line, httpBase))) ++next;
  }
  // All shown lines matched; otherwise the first one still waited for is returned.
  if (next == example.prints.size()) return std::nullopt;
  return example.prints[next];
}

namespace {

// Every run of digits read as one digit: a line naming other seconds or another address's numbers
// is the line the guide names.
std::string numbersAside(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A digit is written, as '0', only when it starts a run, so "port 40123 in 1.75s" becomes
    // "port 0 in 0.0s".
    if (!digit || i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]))) out += digit ? '0' : text[i];
  }
  return out;
}

// The beginnings of lines the guide names in quotes or backticks, followed by what varies
// ("Vantrel: releaseResources slow steps: "): long enough not to be a mere tag.
std::vector<std::string> namedBeginnings(const std::string& guideText) {
  // With 16 as the least length, the phrase is always long enough for the ": " check below, and
  // short quoted texts ending in ": " are not taken as beginnings.
  constexpr size_t kShortest = 16;
  std::vector<std::string> beginnings;
  std::istringstream lines(guideText);
  for (std::string line; std::getline(lines, line);) {
    // Each quote kind is paired separately, left to right: an opening quote is closed by the next
    // one of its kind, and the search resumes after the closing one.
    for (char quote : {'"', '`'}) {
      for (size_t open = line.find(quote); open != std::string::npos;) {
        const size_t close = line.find(quote, open + 1);
        if (close == std::string::npos) break;
        const std::string phrase = line.substr(open + 1, close - open - 1);
        // Kept with numbers aside, because untoldLines compares these with printed lines made the
        // same way.
        if (phrase.size() >= kShortest && phrase.compare(phrase.size() - 2, 2, ": ") == 0)
          beginnings.push_back(numbersAside(phrase));
        open = line.find(quote, close + 1);
      }
    }
  }
  return beginnings;
}

}  // namespace

std::vector<std::string> untoldLines(const GuideExample& example, const ExampleRun& run, const std::string& httpBase,
                                     const std::string& guideText) {
  std::vector<std::string> untold;
  // No record means the example ended by itself or its world was replaced, so nothing is reported
  // for it.
  if (!run.console) return untold;
  const std::string guide = numbersAside(guideText);
  const std::vector<std::string> beginnings = namedBeginnings(guideText);
  std::istringstream printed(run.standardOutput);
  size_t nextConsole = 0;
  for (std::string line; std::getline(printed, line);) {
    // Recorded console lines are consumed in order: a printed line equal to the next recorded one
    // is the example's own print.
    if (nextConsole < run.console->size() && line == (*run.console)[nextConsole]) {
      ++nextConsole;
      continue;
    }
    if (line.rfind(kRecordMark, 0) == 0) continue;
    const std::string seen = withGuideServer(line, httpBase);
    const bool shown = std::any_of(example.prints.begin(), example.prints.end(),
                                   [&](const std::string& s) { return sameLine(s, seen); });
    // A shown line may match here in any order, unlike missingLine's ordered walk. The guide is
    // searched as a whole with numbers aside, so an empty printed line is always found and never
    // reported.
    if (shown || guide.find(numbersAside(seen)) != std::string::npos) continue;
    const std::string plain = numbersAside(seen);
    const bool begun = std::any_of(beginnings.begin(), beginnings.end(),
                                   [&](const std::string& b) { return plain.rfind(b, 0) == 0; });
    // Only lines that none of these checks accounts for are returned, as raw standard output still
    // carrying the test server's address.
    if (!begun) untold.push_back(line);
  }
  return untold;
}

std::string shellWord(const std::string& word) {
  std::string out = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string recordedCode(const GuideExample& example, const std::string& httpBase) {
  // The shown console lines become a JSON array, which is also a valid JavaScript array literal
  // for __EXPECTED__. The prelude goes first, so console is wrapped before the example's code
  // runs.
  const std::string expected = nlohmann::json(consoleLines(example)).dump();
  const std::string prelude = replaceAll(replaceAll(kPrelude, "__EXPECTED__", expected), "__RECORD__", kRecordMark);
  return prelude + withServer(example.code, httpBase);
}

fs::path privateFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place and creates the folder readable only by its owner; on
  // failure the empty path tells the caller.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

ExampleRun runExampleCode(const GuideExample& example, const std::string& code, const std::string& httpBase,
                          const fs::path& dataHome) {
  ExampleRun run;
  const fs::path folder = privateFolder("vantrel-guide");
  // Without a folder the run keeps status -1 and no console record, and its output names the
  // cause.
  if (folder.empty()) {
    run.output = "no private folder";
    return run;
  }
  std::ofstream(folder / "app.js") << code;
  // The guide's files are read from the guide again for each run and get the same address change
  // as the code.
  for (const auto& [name, body] : guideFilesOrNone()) std::ofstream(folder / name) << withServer(body, httpBase);

  // No VANTREL_APP_RESOURCES: the runner finds the application's resources by itself. The
  // recorded runs end long before their bound; one that ends by itself keeps the runner's own.
  const bool endsByItself = example.options.count("status") != 0;
  // Named as the reader names it, so that the lines saying where an error happened read the same.
  std::string command = "cd " + shellWord(folder.string()) + " && env VANTREL_APP_RESOURCES= " +
                        shellWord("XDG_DATA_HOME=" + dataHome.string()) +
                        " VANTREL_AUDIO_SINK=fake VANTREL_3D_BACKEND=noop DBUS_SESSION_BUS_ADDRESS= " +
                        shellWord("XDG_RUNTIME_DIR=" + folder.string()) + " " + shellWord(scriptRunnerBinary());
  if (!endsByItself) command += " --timeout 60";
  if (example.options.count("switches")) {
    // Switches are separated by commas in the marker, and each becomes a quoted word of its own.
    for (const std::string& word : split(example.options.at("switches"), ',')) command += " " + shellWord(word);
  }
  // Standard error goes to a file so the two streams stay apart; output joins them afterwards, one
  // after the other, not interleaved.
  command += " app.js 2>" + shellWord((folder / "stderr.txt").string());
  const ScriptRun result = runCommand(command);
  // Read before the folder is removed below, since the file lies inside it.
  std::ifstream errors(folder / "stderr.txt", std::ios::binary);
  std::ostringstream errorText;
  errorText << errors.rdbuf();
  errors.close();
  // The error_code overload keeps a failing removal from throwing; the run's result is kept either
  // way.
  std::error_code error;
  fs::remove_all(folder, error);
  run.status = result.status;
  run.standardOutput = result.output;
  run.standardError = errorText.str();
  run.output = result.output + run.standardError;
  // Taken from standard output alone, where the prelude prints the record.
  run.console = recordIn(result.output);
  return run;
}

ExampleRun runExample(const GuideExample& example, const std::string& httpBase, const fs::path& dataHome) {
  // An example whose marker names a status runs as written apart from its addresses, so its
  // console record stays none.
  const bool endsByItself = example.options.count("status") != 0;
  return runExampleCode(example, endsByItself ? withServer(example.code, httpBase) : recordedCode(example, httpBase),
                        httpBase, dataHome);
}

std::map<std::string, std::string> guideFilesOrNone() {
  // The guide is read again on each call; an unreadable guide gives an empty map or vector rather
  // than a failure.
  const std::optional<std::string> text = readGuide();
  return text ? guideFiles(*text) : std::map<std::string, std::string>{};
}

std::vector<GuideExample> guideExamplesOrNone() {
  const std::optional<std::string> text = readGuide();
  return text ? guideExamples(*text) : std::vector<GuideExample>{};
}

}  // namespace vantrel::testing
