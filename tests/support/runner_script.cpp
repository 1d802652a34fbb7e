/*
 * Runs the script runner on test scripts and collects its combined output, exit status and peak
 * memory. runScript joins the shared checks and the named parts into one file in a fresh private
 * folder, lets fixtures fill that folder, runs the file through runRunner and removes the folder
 * afterwards. runRunner builds a shell line of quoted words: the environment entries for env, the
 * runner with its timeout and arguments, and optionally a timeout -s KILL wrapper. runCommand runs
 * that line under /bin/sh through peak_child, reads its standard output to the end through a pipe,
 * and reads the peak that peak_child wrote to a temporary file.
 */
#include "runner_script.h"

#include "test_resources.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace vantrel::testing {
namespace {

// One word for the shell, whatever it holds.
std::string quoted(const std::string& word) {
  std::string out = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // nullopt only when the file cannot be opened.
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A file that goes when its owner does, on every path out.
struct RemovedAtEnd {
  std::filesystem::path path;
  ~RemovedAtEnd() {
    std::error_code ignored;
    // Errors are ignored so the destructor never throws.
    std::filesystem::remove(path, ignored);
  }
};

}  // namespace

std::string scriptRunnerBinary() { return VANTREL_SCRIPT_BINARY; }

std::string sharedChecksFile() { return VANTREL_SHARED_CHECKS; }

ScriptRun runCommand(const std::string& commandLine) {
  ScriptRun result;
  // mkstemp replaces XXXXXX with a unique name and creates the file. It is closed at once because
  // peak_child reopens it by name.
  std::string peakFile = (std::filesystem::temp_directory_path() / "vantrel-peak-XXXXXX").string();
  const int peakFd = mkstemp(peakFile.data());
  // On any setup failure the result is returned as default-constructed.
  if (peakFd < 0) return result;
  close(peakFd);
  const RemovedAtEnd peakFileGoes{peakFile};
  int ends[2];
  if (pipe(ends) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout goes to the pipe. Both original ends are closed in the child, so only its
  // stdout keeps the write side open.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  // Through peak_child, which measures the command's own peak (see there).
  const char* arguments[] = {VANTREL_PEAK_CHILD, peakFile.c_str(), "/bin/sh", "-c", commandLine.c_str(), nullptr};
  pid_t child = -1;
  const int spawned =
      posix_spawn(&child, VANTREL_PEAK_CHILD, &actions, nullptr, const_cast<char* const*>(arguments), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never return 0.
  close(ends[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got = 0;
    // Reads until end of file, which comes when the command and everything it started have closed
    // stdout. EINTR retries, and any other error stops reading.
    while ((got = read(ends[0], buffer, sizeof buffer)) != 0) {
      if (got < 0 && errno != EINTR) break;
      if (got > 0) result.output.append(buffer, static_cast<size_t>(got));
    }
  }
  close(ends[0]);
  int status = 0;
  if (spawned == 0 && waitpid(child, &status, 0) == child) {
    // peak_child turns a signal death into an exit code of 128 plus the signal, so -1 appears only
    // if peak_child itself did not exit normally.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The peak is read only after the wait, when peak_child has written it. An empty or unreadable
    // file leaves peakKiB as it was.
    std::ifstream(peakFile) >> result.peakKiB;
  }
  return result;
}

namespace {

// The runner on the file, as runScriptFile says; killed after the timeout when asked.
ScriptRun runRunner(const std::filesystem::path& file, const std::vector<std::string>& environment,
                    int timeoutSeconds, const std::vector<std::string>& runnerArguments, bool killAfterTimeout) {
  std::string command;
  // A resource folder already set in this process's environment, or among the given entries, is
  // kept.
  bool ownResources = std::getenv("VANTREL_APP_RESOURCES") != nullptr;
  for (const std::string& entry : environment) {
    command += quoted(entry) + " ";
    ownResources = ownResources || entry.rfind("VANTREL_APP_RESOURCES=", 0) == 0;
  }
  // Without a resource folder of its own, a script finds the test materials as an application
  // finds its own.
  if (!ownResources) command += quoted("VANTREL_APP_RESOURCES=" + testResourceFolder().string()) + " ";
  command += quoted(scriptRunnerBinary()) + " --timeout " + std::to_string(timeoutSeconds) + " ";
  for (const std::string& argument : runnerArguments) command += quoted(argument) + " ";
  // stderr is merged into stdout, so output holds both in order of writing.
  command += quoted(file.string()) + " 2>&1";
  // Quoted words are no assignments for the shell: env puts them into the runner's environment.
  const std::string killer = killAfterTimeout ? "timeout -s KILL " + std::to_string(timeoutSeconds) + " " : "";
  return runCommand(killer + "env " + command);
}

}  // namespace

ScriptRun runScriptFile(const std::filesystem::path& file, const std::vector<std::string>& environment,
                        int timeoutSeconds, const std::vector<std::string>& runnerArguments) {
  return runRunner(file, environment, timeoutSeconds, runnerArguments, false);
}

ScriptRun runScript(const RunnerScript& script) {
  ScriptRun result;
  std::string code;
  for (const std::string& part : script.parts) {
    const std::optional<std::string> text = readFile(part);
    if (!text) {
      result.output = "missing script " + part;
      return result;
    }
    code += *text + "\n";
  }
  // Each run gets its own folder, so the script name and fixture files cannot clash with other
  // runs.
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-script-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    result.output = "no private folder for " + script.name;
    return result;
  }
  const std::filesystem::path folder = pattern;
  const std::filesystem::path path = folder / script.name;
  bool written = false;
  {
    std::ofstream out(path, std::ios::binary);
    // The stream sits in its own block so it is flushed and closed before the runner reads the
    // file.
    written = static_cast<bool>(out.write(code.data(), static_cast<std::streamsize>(code.size())));
  }
  if (written) {
    // Fixtures run after the script is written and before the run, and they see the same folder.
    if (script.fixtures) script.fixtures(folder);
    std::vector<std::string> environment = script.environment;
    if (script.folderIsAppResources) environment.push_back("VANTREL_APP_RESOURCES=" + folder.string());
    result = runRunner(path, environment, script.timeoutSeconds, script.runnerArguments, script.killAfterTimeout);
  } else {
    result.output = "could not write " + path.string();
  }
  std::error_code ignored;
  // Reached on every path after mkdtemp succeeds, so the folder never outlives the call.
  std::filesystem::remove_all(folder, ignored);
  return result;
}

RunnerScript checkedScript(const std::string& folder, const std::vector<std::string>& files) {
  RunnerScript script;
  // The script takes the last file's name; an empty list gives an empty name.
  script.name = files.empty() ? std::string() : files.back();
  // The shared checks come first, so the later files can use what they define.
  script.parts = {sharedChecksFile()};
  for (const std::string& file : files) script.parts.push_back(folder + "/" + file);
  return script;
}

ScriptRun runCheckedScript(const std::string& folder, const std::string& name,
                           const std::vector<std::string>& environment) {
  RunnerScript script = checkedScript(folder, {name});
  script.environment = environment;
  return runScript(script);
}

std::string scriptTestName(const std::string& fileName) {
  std::string out;
  // Keeps only the letters and digits before the first dot, so "my-test.v1.js" gives "mytest".
  for (char c : fileName.substr(0, fileName.find('.'))) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

}  // namespace vantrel::testing
