#pragma once
// The switches that only inform: `--help` (or `-h`) and `--version` print their text and end the
// process before any window, engine or script exists. Every other argument is left to the
// launcher.

#include <optional>
#include <string>
#include <vector>

// The text to print for the first informing switch among the switches before the project
// argument; nothing when there is none (a "--help" after the project is the project's own).
std::optional<std::string> informationText(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();
