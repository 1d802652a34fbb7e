// libFuzzer entry (clang builds only): run with -max_total_time=N on demand.
#include <cstdio>
#include <cstdlib>

#include "svg_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = vectorine::fuzzing::exerciseSVGInput(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "vectorine fuzz: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
