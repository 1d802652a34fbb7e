/*
 * Runs each scene in a forked child, which writes its largest frame time, median frame time and
 * peak resident memory as one text line to a pipe. The parent parses that line, and all zeros mean
 * the child failed. crowdAgainstBaseline pairs a crowd child with a baseline child for each run,
 * collects the crowd's figures and its ratios to the baseline, and report turns each list into min
 * and median counters.
 */
#include "crowd_against_baseline.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace vantrel::bench {
namespace {

constexpr int kRuns = 3;

struct Figures {
  double maxFrameMs = 0, medianFrameMs = 0, peakMiB = 0;
};

// Matches the key as a prefix. atol then skips the spaces after the key and stops at the " kB"
// unit. The result is 0 when no line starts with the key.
long statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

// Runs the scene in a child and reads back its figures; all zero when the child failed.
Figures inChild(const std::function<bool()>& startInChild, const std::function<std::vector<double>()>& scene) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    // _exit leaves the atexit handlers and stdio buffers that the child copied from the parent
    // unrun.
    if (startInChild && !startInChild()) _exit(1);
    std::vector<double> frames = scene();
    std::sort(frames.begin(), frames.end());
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%f %f %f", frames.back(), frames[frames.size() / 2],
                                static_cast<double>(statusKiB("VmHWM:")) / 1024);
    if (write(pipeFds[1], line, static_cast<size_t>(n)) != n) _exit(1);
    _exit(0);
  }
  close(pipeFds[1]);
  char buffer[128] = {};
  // Reads at most one byte less than the buffer, so the text stays NUL-terminated for sscanf.
  const ssize_t got = child > 0 ? read(pipeFds[0], buffer, sizeof buffer - 1) : -1;
  close(pipeFds[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  Figures f;
  if (got <= 0 || std::sscanf(buffer, "%lf %lf %lf", &f.maxFrameMs, &f.medianFrameMs, &f.peakMiB) != 3) return {};
  return f;
}

void report(benchmark::State& state, const char* name, const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  state.counters[std::string(name) + "_min"] = sorted.front();
  // Index size / 2 is the middle for odd counts and the upper middle for even ones, for example
  // index 2 of 4 values.
  state.counters[std::string(name) + "_median"] = sorted[sorted.size() / 2];
}

}  // namespace

void crowdAgainstBaseline(benchmark::State& state, const CrowdScene& scene, const std::function<bool()>& startInChild) {
  std::vector<double> maxMs, medianMs, peak, maxRatio, peakRatio;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const Figures crowd = inChild(startInChild, [&] { return scene(true); });
      const Figures base = inChild(startInChild, [&] { return scene(false); });
      if (crowd.peakMiB == 0 || base.peakMiB == 0) {
        state.SkipWithError("a scene's child failed");
        return;
      }
      maxMs.push_back(crowd.maxFrameMs);
      medianMs.push_back(crowd.medianFrameMs);
      peak.push_back(crowd.peakMiB);
      maxRatio.push_back(crowd.maxFrameMs / base.maxFrameMs);
      peakRatio.push_back(crowd.peakMiB / base.peakMiB);
    }
  }
  report(state, "max_frame_ms", maxMs);
  report(state, "median_frame_ms", medianMs);
  report(state, "peak_mib", peak);
  report(state, "max_frame_ratio", maxRatio);
  report(state, "peak_ratio", peakRatio);
}

}  // namespace vantrel::bench
