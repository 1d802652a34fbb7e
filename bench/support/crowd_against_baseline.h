#pragma once
// A crowd of bodies against its baseline (the same bodies without the crowd), frame by frame as
// a window runs them. Each scene runs in a child process of its own, so that its peak memory is
// its own. Counters: "max_frame_ms" and "median_frame_ms" over the frames of each run,
// "peak_mib" the child's peak resident memory, and "max_frame_ratio" and "peak_ratio" the crowd
// over its baseline; each as "_min" and "_median" over the runs.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace vantrel::bench {

// The frame times of one run in milliseconds: `scene(true)` the crowd, `scene(false)` its baseline.
using CrowdScene = std::function<std::vector<double>(bool crowd)>;

// Three runs of the crowd and of its baseline, each in a child that first runs `startInChild`
// (when given) and fails when it returns false; a failed child skips the benchmark with an error.
void crowdAgainstBaseline(benchmark::State& state, const CrowdScene& scene,
                          const std::function<bool()>& startInChild = {});

}  // namespace vantrel::bench
