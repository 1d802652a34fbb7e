#pragma once
// How often a process's main thread has woken: the times it gave up the processor to wait
// (voluntary context switches), read from /proc. Each wait that ends is one wake-up.
#include <unistd.h>

#include <fstream>
#include <string>

namespace vantrel::testing {

// The main thread's voluntary context switches so far; -1 once the process is gone.
inline long mainThreadWakeups(pid_t pid = getpid()) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  }
  return -1;
}

}  // namespace vantrel::testing
