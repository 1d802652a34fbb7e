#pragma once
// The command line's answers before anything starts: the switches that only inform (`--help`
// or `-h`, `--version`) print their text, and a switch this application does not know ends the
// process with the usage; both before any window, engine or script exists. Every other
// argument is left to the launcher.

#include <optional>
#include <string>
#include <vector>

struct EarlyAnswer {
  std::string text;
  int exitStatus = 0;  // 0: the text goes to standard output, else to standard error
};

// Looks at the switches before the project argument, in order (what follows the project is the
// project's own): the first informing switch gives its text and status 0; the first unknown
// one "vantrel: unknown switch <switch>" with the usage and status 2. Nothing when every switch
// is known and none informs.
std::optional<EarlyAnswer> answerBeforeStart(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();
