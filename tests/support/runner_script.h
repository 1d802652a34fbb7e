#pragma once
// Script files run by the headless runner `vantrel-script` as a child process, with what it
// printed and how it exited. A checking script exits with its number of failed checks and prints
// each failure, so a test expects status 0 and shows the output otherwise.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::testing {

struct ScriptRun {
  std::string output;  // standard output, with standard error where the command line sends it there
  int status = -1;     // the exit status; -1 when it could not run or did not exit by itself
  long peakKiB = 0;    // the peak resident memory of the command's largest process (the runner)
};

// The runner of this build.
std::string scriptRunnerBinary();
// Counted checks shared by script files (check, same, near, steps, done): put in front of them.
std::string sharedChecksFile();

// Runs a shell command line and reads its standard output to the end.
ScriptRun runCommand(const std::string& commandLine);

// Runs the script file where it is, standard error joined to the output. `environment` entries
// are "NAME=value". Unless they or the test's own environment name a VANTREL_APP_RESOURCES, the
// test resource folder is the application's resource folder. `runnerArguments` go to the runner
// ahead of the file (as "--frames").
ScriptRun runScriptFile(const std::filesystem::path& file, const std::vector<std::string>& environment = {},
                        int timeoutSeconds = 60, const std::vector<std::string>& runnerArguments = {});

// A script put together from `parts` (files read in order, a line end between them), written as
// `name` into a private folder of its own and run there; the folder goes afterwards. A part that
// cannot be read is reported as the output of a run that failed.
struct RunnerScript {
  std::string name;
  std::vector<std::string> parts;
  std::vector<std::string> environment;
  // The folder is the application's resource folder (VANTREL_APP_RESOURCES), where fetchLocal
  // finds the fixtures.
  bool folderIsAppResources = false;
  // Fills the folder before the run.
  std::function<void(const std::filesystem::path& folder)> fixtures;
  int timeoutSeconds = 60;
  // Words for the runner ahead of the script (as "--frames").
  std::vector<std::string> runnerArguments;
  // A runner still busy after the timeout is killed (its own --timeout cannot stop a frame that
  // does not end), and the run fails.
  bool killAfterTimeout = false;
};
ScriptRun runScript(const RunnerScript& script);

// The shared checks, then the given files of `folder` in order, named as the last of them.
RunnerScript checkedScript(const std::string& folder, const std::vector<std::string>& files);

// The shared checks, then `folder`/`name`, on the given environment.
ScriptRun runCheckedScript(const std::string& folder, const std::string& name,
                           const std::vector<std::string>& environment = {});

// A test's name for a script file: the letters and digits of its name before the first dot.
std::string scriptTestName(const std::string& fileName);

}  // namespace vantrel::testing
