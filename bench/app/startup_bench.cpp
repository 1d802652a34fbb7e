// Start-up, memory and idle cost of the application, each against a baseline in the same run:
// - first presented frame of the example project (the window's frame saved at the first turn of
//   the main loop) against the headless runner with an empty script: ratio min and median;
// - resident memory of the application at that frame against a bare JavaScriptCore process
//   (one context, nothing else): the difference in MB, min and median;
// - idle CPU while the example is shown and nothing moves, over 10 s: percent of one core and
//   wake-ups (context switches of all threads) per second.
// Needs a display (DISPLAY); run under Xvfb.

#include "process_cpu.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vantrel::testing::cpuSeconds;

struct Child {
  pid_t pid = -1;
  int output = -1;
  std::string text;
};

Child start(const std::string& binary, std::vector<std::string> arguments, const std::vector<std::string>& environment) {
  Child child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  child.pid = fork();
  if (child.pid == 0) {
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
  child.output = fds[0];
  return child;
}

// Reads the child's output until a line begins with `marker` (empty: until it ends).
bool waitFor(Child& child, const std::string& marker) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    if (!marker.empty() && (child.text.find("\n" + marker) != std::string::npos || child.text.rfind(marker, 0) == 0)) {
      return true;
    }
    pollfd watch{child.output, POLLIN, 0};
    if (poll(&watch, 1, 20) <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(child.output, buffer, sizeof buffer);
    if (count <= 0) return marker.empty();
    child.text.append(buffer, static_cast<size_t>(count));
  }
  return false;
}

void stop(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.output);
  child.pid = -1;
}

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Context switches of each thread by thread id: every wake-up of a sleeping thread is one.
std::map<std::string, long> contextSwitches(pid_t pid) {
  std::map<std::string, long> switches;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::atol(line.c_str() + line.find(':') + 1);
      }
    }
    switches[task.path().filename().string()] = total;
  }
  return switches;
}

// Wake-ups between two readings: threads that came or went count what they did in between.
long wakeupsBetween(const std::map<std::string, long>& before, const std::map<std::string, long>& after) {
  long total = 0;
  for (const auto& [thread, count] : after) {
    auto earlier = before.find(thread);
    total += count - (earlier == before.end() ? 0 : earlier->second);
  }
  return total;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

std::string screenshotPath() {
  return (fs::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()) + ".png")).string();
}

std::vector<std::string> exampleArguments() { return {VANTREL_SOURCE_RESOURCES "/examples/showcase/app.js"}; }

std::vector<std::string> exampleEnvironment(const std::string& shot) {
  return {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "VANTREL_SCREENSHOT=" + shot, "VANTREL_SCREENSHOT_SECONDS=0"};
}

constexpr const char* kFirstFrame = "[VantrelApp] screenshot saved";

// Each iteration: the application to its first frame, the runner with an empty script to its
// end, and a bare JavaScriptCore process to its first line.
void BM_AppFirstFrameAndMemory(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display");
    return;
  }
  const std::string shot = screenshotPath();
  const fs::path script = fs::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()) + ".js");
  std::ofstream(script) << "test.exit(0);\n";
  std::vector<double> ratios, appMs, runnerMs, extraMb, appMb;
  for (auto _ : state) {
    auto begin = Clock::now();
    Child app = start(VANTREL_APP_BINARY, exampleArguments(), exampleEnvironment(shot));
    const bool shown = waitFor(app, kFirstFrame);
    const double appTime = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    const long appKb = residentKb(app.pid);
    stop(app);
    if (!shown) {
      state.SkipWithError("the application presented no frame");
      break;
    }
    begin = Clock::now();
    Child runner = start(VANTREL_RUNNER_BINARY, {script.string()}, {});
    waitFor(runner, "");
    const double runnerTime = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    stop(runner);

    Child bare = start(VANTREL_BARE_CONTEXT_BINARY, {}, {});
    waitFor(bare, "ready");
    const long bareKb = residentKb(bare.pid);
    stop(bare);

    appMs.push_back(appTime);
    runnerMs.push_back(runnerTime);
    ratios.push_back(appTime / runnerTime);
    appMb.push_back(appKb / 1024.0);
    extraMb.push_back((appKb - bareKb) / 1024.0);
  }
  state.counters["app_ms_median"] = median(appMs);
  state.counters["runner_ms_median"] = median(runnerMs);
  state.counters["ratio_min"] = minimum(ratios);
  state.counters["ratio_median"] = median(ratios);
  state.counters["app_MB_median"] = median(appMb);
  state.counters["over_bare_MB_min"] = minimum(extraMb);
  state.counters["over_bare_MB_median"] = median(extraMb);
  std::error_code error;
  fs::remove(shot, error);
  fs::remove(script, error);
}
BENCHMARK(BM_AppFirstFrameAndMemory)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

// Each iteration: the example shown, one second to settle, then ten seconds of nothing.
void BM_AppIdle(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display");
    return;
  }
  const std::string shot = screenshotPath();
  std::vector<double> percent, wakeups;
  for (auto _ : state) {
    Child app = start(VANTREL_APP_BINARY, exampleArguments(), exampleEnvironment(shot));
    if (!waitFor(app, kFirstFrame)) {
      stop(app);
      state.SkipWithError("the application presented no frame");
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpuBefore = cpuSeconds(app.pid);
    const auto switchesBefore = contextSwitches(app.pid);
    const auto begin = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    percent.push_back((cpuSeconds(app.pid) - cpuBefore) / seconds * 100);
    wakeups.push_back(static_cast<double>(wakeupsBetween(switchesBefore, contextSwitches(app.pid))) / seconds);
    stop(app);
  }
  state.counters["cpu_percent_min"] = minimum(percent);
  state.counters["cpu_percent_median"] = median(percent);
  state.counters["wakeups_per_s_min"] = minimum(wakeups);
  state.counters["wakeups_per_s_median"] = median(wakeups);
  std::error_code error;
  fs::remove(shot, error);
}
BENCHMARK(BM_AppIdle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
