// The display check before the engine is built keeps its X connection until the engine has opened
// its own: on a server that ends when its last client leaves, the engine is still built.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

namespace {

// An Xvfb of its own on a free display number, started with -terminate: it ends as soon as its
// last client has gone.
class TerminatingServer {
 public:
  TerminatingServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24", "-nolisten", "tcp", "-terminate",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number and a line end once it accepts clients.
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~TerminatingServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::optional<std::string>& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::string> display_;
};

std::string runChild(const std::string& display, int* status) {
  const std::string command =
      "env -u VANTREL_3D_BACKEND DISPLAY=" + display + " '" ENGINE3D_INIT_CHILD "' 2>/dev/null";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 256> chunk{};
  while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
  *status = pclose(pipe);
  return output;
}

TEST(DisplayProbe, TheEngineIsBuiltOnAServerThatEndsWithItsLastClient) {
  const TerminatingServer server;
  if (!server.display()) GTEST_SKIP() << "Xvfb is not available";
  int status = -1;
  const std::string output = runChild(*server.display(), &status);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("engine=1 "), std::string::npos) << output;
  EXPECT_NE(output.find("still running"), std::string::npos) << output;
}

}  // namespace
