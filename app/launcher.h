#pragma once
// Starts the script application: "initial.js" from the resource folder, or "launcher.js"
// followed by launch(<arguments as JSON>). When a project quits back to the launcher, the
// launch call is made with the executable alone (the project named on the command line was
// opened once).

#include "runtime/vantrel_engine.h"

#include <filesystem>
#include <string>
#include <vector>

// What ran: "initial.js", "launcher.js" or "" (neither usable; a line says so).
std::string runLauncher(vantrel::VantrelEngine& engine, const std::vector<std::string>& arguments,
                        const std::filesystem::path& resourceFolder);
