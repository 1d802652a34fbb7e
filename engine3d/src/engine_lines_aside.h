#pragma once
// Filament prints its own lines while an engine starts (its command buffer, its address, its
// backend) on standard output, where a script's console output goes: an app's output would hold
// an address that differs at every run. They go to standard error instead, for as long as the
// engine takes to start; anything else written meanwhile goes there too and is not lost.

#include <unistd.h>

#include <cstdio>

namespace creator3d {

class EngineLinesAside {
 public:
  EngineLinesAside() {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
      ::close(saved_);
      saved_ = -1;
    }
  }
  ~EngineLinesAside() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  EngineLinesAside(const EngineLinesAside&) = delete;
  EngineLinesAside& operator=(const EngineLinesAside&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace creator3d
