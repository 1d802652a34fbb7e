// On OpenGL without a display the engine is not built: one line says so and the process goes on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct ChildResult {
  int status = -1;
  std::string output;
};

// Runs the init child with the given environment prefix (through env -u / env NAME=VALUE).
ChildResult runChild(const std::string& environment) {
  const std::string command = "env -u VANTREL_3D_BACKEND " + environment + " '" ENGINE3D_INIT_CHILD "' 2>/dev/null";
  ChildResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 256> chunk{};
  while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) result.output += chunk.data();
  result.status = pclose(pipe);
  return result;
}

TEST(NoDisplay, TheFailureLineIsPrintedAndTheProcessGoesOn) {
  const std::string expected =
      "[creator-gl] ERROR: Filament Engine creation failed (GPU/driver unavailable)\n"
      "engine=0 scene=0 began=0\n"
      "still running\n";
  for (const char* environment : {"-u DISPLAY", "DISPLAY=:4242", "DISPLAY=", "DISPLAY=nohost.invalid:0"}) {
    const ChildResult child = runChild(environment);
    ASSERT_TRUE(WIFEXITED(child.status)) << environment;
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << environment;
    EXPECT_EQ(child.output, expected) << environment;
  }
}

}  // namespace
