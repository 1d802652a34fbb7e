#pragma once
// The counts told by lines of the form "<start>...: N so far", as the engines tell what they
// declined.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// The counts the lines beginning with `start` tell, in order.
inline std::vector<int64_t> countsTold(const std::string& output, const std::string& start) {
  std::vector<int64_t> counts;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(start, 0) != 0) continue;
    const size_t count = line.rfind(": ") + 2;
    EXPECT_EQ(line.substr(line.find(' ', count)), " so far") << line;
    counts.push_back(std::stoll(line.substr(count)));
  }
  return counts;
}
