#pragma once
// The script guide (docs/scripting.md) as the tests read it: its runnable examples, with the lines
// each is shown to print, and the members its reference tables list for each global.
//
// An example is a ```js block right after a line "<!-- example: NAME [OPTION=VALUE ...] -->";
// the first ```text block after it (before the next example, file or heading) holds the lines
// it prints. Options: "switches" (vantrel-script's switches it runs with, split at ","),
// "status" (the status it ends with, 0 by default), "opened" ("url": the launcher opens it from a
// web server). A ```text block after a line "<!-- standard error -->" below it (before the
// next example, file or heading) holds the lines it prints on standard error. A file the
// examples read or fetch is the fenced block right after a line "<!-- file: NAME -->". What the
// application prints when it is started on one of those files is the ```text block after a line
// "<!-- window: NAME standard output -->" (or "standard error"). Reference tables live under
// "## Reference", one "### `GLOBAL`" heading per global (and "### Global functions"); the first
// cell of each row names a member in backticks.

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vantrel::testing {

struct GuideExample {
  std::string name;
  std::map<std::string, std::string> options;
  std::string code;
  std::vector<std::string> prints;
  // The lines shown on standard error, when the guide shows them.
  std::optional<std::vector<std::string>> errors;
  int line = 0;  // of the marker, for messages
};

// The application started on one of the guide's files (`vantrel NAME`, from the file's folder):
// the lines it prints on each stream after its start-up lines.
struct GuideWindowRun {
  std::string file;
  std::vector<std::string> standardOutput;
  std::vector<std::string> standardError;
  int line = 0;  // of the first marker, for messages
};

struct GuideReference {
  // Heading name (a global's name, or "Global functions") -> members listed.
  std::map<std::string, std::set<std::string>> members;
  // Members whose row says they exist only in the application ("application only").
  std::set<std::string> applicationOnly;  // "GLOBAL.member"
};

// Tests name an example by its name and line.
void PrintTo(const GuideExample& example, std::ostream* out);

std::optional<std::string> readGuide();
std::vector<GuideExample> guideExamples(const std::string& text);
// The files the guide shows, by name.
std::map<std::string, std::string> guideFiles(const std::string& text);
GuideReference guideReference(const std::string& text);
// In the order of their first marker.
std::vector<GuideWindowRun> guideWindowRuns(const std::string& text);

}  // namespace vantrel::testing
