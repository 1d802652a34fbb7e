// Start-up cost: the application showing the example project until its first presented frame
// (the window's frame saved at the first turn of the main loop), against the headless runner
// with an empty script, in the same run. Reports the resident memory of the application then.
// Needs a display (DISPLAY); run under Xvfb.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts `binary`, waits until a stdout line begins with `marker` (or the child ends), and then
// reads the child's resident memory in kB. Ends the child. False when the marker never came.
bool runUntil(const std::string& binary, std::vector<std::string> arguments, const std::vector<std::string>& environment,
              const std::string& marker, long& residentKb) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  bool seen = marker.empty();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    pollfd watch{fds[0], POLLIN, 0};
    if (poll(&watch, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(fds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<size_t>(count));
    seen = text.find("\n" + marker) != std::string::npos || text.rfind(marker, 0) == 0;
  }
  residentKb = 0;
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) residentKb = std::atol(line.c_str() + 6);
  }
  if (!marker.empty()) kill(child, SIGTERM);
  int code = 0;
  waitpid(child, &code, 0);
  close(fds[0]);
  return seen;
}

void BM_AppToFirstFrame(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display");
    return;
  }
  const std::string shot = (fs::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()) + ".png")).string();
  long resident = 0;
  for (auto _ : state) {
    if (!runUntil(VANTREL_APP_BINARY, {VANTREL_SOURCE_RESOURCES "/examples/showcase/app.js"},
                  {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "VANTREL_SCREENSHOT=" + shot,
                   "VANTREL_SCREENSHOT_SECONDS=0"},
                  "[VantrelApp] screenshot saved", resident)) {
      state.SkipWithError("the application presented no frame");
      break;
    }
  }
  state.counters["resident_kB"] = static_cast<double>(resident);
  std::error_code error;
  fs::remove(shot, error);
}
BENCHMARK(BM_AppToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RunnerEmptyScript(benchmark::State& state) {
  const fs::path script = fs::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()) + ".js");
  std::ofstream(script) << "test.exit(0);\n";
  long resident = 0;
  for (auto _ : state) runUntil(VANTREL_RUNNER_BINARY, {script.string()}, {}, "", resident);
  std::error_code error;
  fs::remove(script, error);
}
BENCHMARK(BM_RunnerEmptyScript)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
