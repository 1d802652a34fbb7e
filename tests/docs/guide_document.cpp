/*
 * Splits the guide's markdown into lines and scans them for HTML comment markers that introduce
 * fenced blocks. Those blocks give the examples with their printed and standard-error text, the
 * named files and the window runs. It also collects reference-table members under "## Reference".
 * Each scanner rebuilds the line list from the raw text, so they share no state and can be called
 * in any order. readGuide supplies that text, or nothing when the file cannot be opened.
 */
#include "guide_document.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vantrel::testing {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

constexpr const char* kFileMarker = "<!-- file:";
constexpr const char* kWindowMarker = "<!-- window:";
constexpr const char* kStandardErrorMarker = "<!-- standard error -->";

// rfind starting at position 0 can only match at index 0, so this is a prefix test.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Strips only spaces and tabs; an all-blank line yields "", which the scanners use to skip blank
// lines between a marker and its fence.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The lines of the fenced block that opens at `at` (a line starting with ```), and the index
// after its closing fence.
std::vector<std::string> fenced(const std::vector<std::string>& all, size_t at, size_t* after) {
  std::vector<std::string> body;
  size_t i = at + 1;
  // Without a closing fence the body runs to the end of the text and *after becomes all.size() +
  // 1, so a caller setting its index to after - 1 then leaves its loop.
  for (; i < all.size() && !startsWith(all[i], "```"); ++i) body.push_back(all[i]);
  *after = i + 1;
  return body;
}

}  // namespace

void PrintTo(const GuideExample& example, std::ostream* out) {
  *out << "example \"" << example.name << "\" of line " << example.line;
}

std::optional<std::string> readGuide() {
  std::ifstream file(VANTREL_GUIDE_PATH, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<GuideExample> guideExamples(const std::string& text) {
  const std::vector<std::string> all = lines(text);
  std::vector<GuideExample> examples;
  const std::string marker = "<!-- example:";
  for (size_t i = 0; i < all.size(); ++i) {
    if (!startsWith(all[i], marker)) continue;
    GuideExample example;
    example.line = static_cast<int>(i + 1);
    // Text between the marker and the last "-->" is read as words: the first is the name, later
    // KEY=VALUE words become options, and words without '=' are dropped. "<!-- example: x status=2
    // -->" gives name "x" and options {status: "2"}.
    std::istringstream words(all[i].substr(marker.size(), all[i].rfind("-->") - marker.size()));
    words >> example.name;
    for (std::string word; words >> word;) {
      const size_t equals = word.find('=');
      if (equals != std::string::npos) example.options[word.substr(0, equals)] = word.substr(equals + 1);
    }
    size_t at = i + 1;
    while (at < all.size() && trimmed(all[at]).empty()) ++at;
    // The first non-blank line must be exactly ```js once trimmed.
    if (at >= all.size() || trimmed(all[at]) != "```js") {
      example.code.clear();  // a marker without its block: reported by the test
      examples.push_back(example);
      continue;
    }
    size_t after = 0;
    for (const std::string& line : fenced(all, at, &after)) example.code += line + "\n";
    // printsRead marks that the first ```text block became prints. errorsNext marks that a
    // standard-error marker was seen, so one more ```text block is taken, as errors.
    bool printsRead = false, errorsNext = false;
    for (size_t j = after; j < all.size(); ++j) {
      // The output search for this example stops at the next example, file or window marker, or at
      // any heading.
      if (startsWith(all[j], marker) || startsWith(all[j], kFileMarker) || startsWith(all[j], kWindowMarker) ||
          startsWith(all[j], "#")) {
        break;
      }
      if (trimmed(all[j]) == kStandardErrorMarker) errorsNext = true;
      // If the standard-error marker comes before any text block, that first block still becomes
      // prints.
      if (trimmed(all[j]) == "```text" && (!printsRead || errorsNext)) {
        size_t end = 0;
        std::vector<std::string> block = fenced(all, j, &end);
        if (printsRead) {
          example.errors = std::move(block);
          break;
        }
        example.prints = std::move(block);
        printsRead = true;
        // end - 1, so the loop's ++j lands just past the closing fence.
        j = end - 1;
        continue;
      }
      // Other fenced blocks are skipped whole, so "#" lines or markers inside them are not taken
      // as boundaries.
      if (startsWith(trimmed(all[j]), "```")) {
        size_t end = 0;
        fenced(all, j, &end);
        j = end - 1;
      }
    }
    examples.push_back(example);
    // Resumes after the code block, not after the output; those lines are rescanned only for
    // markers.
    i = after - 1;
  }
  return examples;
}

std::map<std::string, std::string> guideFiles(const std::string& text) {
  const std::vector<std::string> all = lines(text);
  const std::string marker = kFileMarker;
  std::map<std::string, std::string> files;
  for (size_t i = 0; i < all.size(); ++i) {
    if (!startsWith(all[i], marker)) continue;
    std::istringstream words(all[i].substr(marker.size(), all[i].rfind("-->") - marker.size()));
    std::string name;
    words >> name;
    size_t at = i + 1;
    while (at < all.size() && trimmed(all[at]).empty()) ++at;
    // A nameless marker or one without a following fence of any language is ignored; a repeated
    // name keeps the later body.
    if (name.empty() || at >= all.size() || !startsWith(trimmed(all[at]), "```")) continue;
    size_t after = 0;
    std::string body;
    for (const std::string& line : fenced(all, at, &after)) body += line + "\n";
    files[name] = body;
    i = after - 1;
  }
  return files;
}

GuideReference guideReference(const std::string& text) {
  GuideReference reference;
  bool inReference = false;
  std::string current;
  for (const std::string& line : lines(text)) {
    // Every level-2 heading turns the section on or off, so only lines between "## Reference" and
    // the next "## " count.
    if (startsWith(line, "## ")) {
      inReference = trimmed(line) == "## Reference";
      current.clear();
      continue;
    }
    if (!inReference) continue;
    if (startsWith(line, "### ")) {
      current = trimmed(line.substr(4));
      // "### `GLOBAL`" becomes "GLOBAL"; a heading without backticks stays as written.
      if (current.size() > 2 && current.front() == '`' && current.back() == '`') current = current.substr(1, current.size() - 2);
      // operator[] registers the heading even when no row follows it.
      reference.members[current];
      continue;
    }
    if (current.empty() || !startsWith(line, "| `")) continue;
    const size_t close = line.find('`', 3);
    if (close == std::string::npos) continue;
    // The member is the text between "| `" and the next backtick, cut at '(' so "`fetch(url)`"
    // gives "fetch".
    std::string name = line.substr(3, close - 3);
    name = name.substr(0, name.find('('));
    reference.members[current].insert(name);
    if (line.find("application only") != std::string::npos) reference.applicationOnly.insert(current + "." + name);
  }
  return reference;
}

std::vector<GuideWindowRun> guideWindowRuns(const std::string& text) {
  const std::vector<std::string> all = lines(text);
  const std::string marker = kWindowMarker;
  std::vector<GuideWindowRun> runs;
  for (size_t i = 0; i < all.size(); ++i) {
    if (!startsWith(all[i], marker)) continue;
    // After the marker the first word is the file and the trimmed rest the stream. A run is still
    // recorded when the stream is neither name, but its block is dropped.
    const std::string words = trimmed(all[i].substr(marker.size(), all[i].rfind("-->") - marker.size()));
    const size_t space = words.find(' ');
    const std::string file = words.substr(0, space);
    const std::string stream = space == std::string::npos ? "" : trimmed(words.substr(space + 1));
    size_t at = i + 1;
    while (at < all.size() && trimmed(all[at]).empty()) ++at;
    if (file.empty() || at >= all.size() || trimmed(all[at]) != "```text") continue;
    size_t after = 0;
    std::vector<std::string> block = fenced(all, at, &after);
    // Runs merge by file, so both stream markers of one file fill one entry whose line is that of
    // its first marker.
    auto run = std::find_if(runs.begin(), runs.end(), [&](const GuideWindowRun& r) { return r.file == file; });
    if (run == runs.end()) {
      runs.push_back(GuideWindowRun{file, {}, {}, static_cast<int>(i + 1)});
      run = runs.end() - 1;
    }
    if (stream == "standard output") run->standardOutput = std::move(block);
    if (stream == "standard error") run->standardError = std::move(block);
    i = after - 1;
  }
  return runs;
}

}  // namespace vantrel::testing
