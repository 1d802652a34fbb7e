#pragma once
// A benchmark measuring something in a child of its own (a peak of memory is the child's alone):
// the benchmark's executable started again with the given arguments, and the two numbers on the
// last line the child printed (the engine may print lines of its own before it).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::bench {

// The two numbers of the child's last line, or nothing when the child could not start, failed,
// or printed no such line.
std::optional<std::pair<long, long>> childFigures(const std::vector<std::string>& arguments);

}  // namespace vantrel::bench
