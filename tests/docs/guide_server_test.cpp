// The guide's server.py, started as the guide says, answers its examples: the fetch, WebSocket,
// media and projects examples print what the guide shows against it. It needs Python 3; a
// machine without it skips the test, saying so.

#include "guide_document.h"
#include "guide_runs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vantrel::testing::GuideExample;

// The examples that talk to the server.
const std::set<std::string> kServerExamples = {"fetch", "websocket", "websocket-failure", "media", "projects"};

// `python3 server.py 0` in `folder`: a free port, named on the first line it prints.
class GuideServerProcess {
 public:
  explicit GuideServerProcess(const fs::path& folder) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = (folder / "server.py").string();
    char* argv[] = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()), const_cast<char*>("0"), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output_ = out[0];
  }
  ~GuideServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  GuideServerProcess(const GuideServerProcess&) = delete;
  GuideServerProcess& operator=(const GuideServerProcess&) = delete;

  // The first line it printed; empty when it printed none within a generous bound.
  std::string firstLine() {
    std::string line;
    while (output_ >= 0) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 30000) <= 0) break;
      char c = 0;
      if (read(output_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

TEST(GuideServer, AnswersTheExamplesThatNeedIt) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed: the guide's server.py cannot run here";
  const std::map<std::string, std::string> files = vantrel::testing::guideFilesOrNone();
  ASSERT_TRUE(files.count("server.py")) << "the guide shows no server.py";
  const std::vector<GuideExample> all = vantrel::testing::guideExamplesOrNone();
  std::vector<GuideExample> examples;
  std::copy_if(all.begin(), all.end(), std::back_inserter(examples),
               [](const GuideExample& e) { return kServerExamples.count(e.name) != 0; });
  ASSERT_EQ(examples.size(), kServerExamples.size()) << "the guide has lost one of its server examples";

  const fs::path folder = vantrel::testing::privateFolder("vantrel-guide-server");
  ASSERT_FALSE(folder.empty());
  for (const auto& [name, body] : files) std::ofstream(folder / name) << body;
  const fs::path dataHome = folder / "data";
  fs::create_directories(dataHome);
  {
    GuideServerProcess server(folder);
    const std::string first = server.firstLine();
    std::smatch port;
    ASSERT_TRUE(std::regex_search(first, port, std::regex("http://127\\.0\\.0\\.1:([0-9]+)")))
        << "server.py did not say where it serves: \"" << first << "\"";
    const std::string base = "http://127.0.0.1:" + port[1].str();
    // All at once: they share nothing but the server, as they would on a reader's machine.
    std::vector<vantrel::testing::ExampleRun> runs(examples.size());
    std::vector<std::thread> children;
    for (size_t i = 0; i < examples.size(); ++i) {
      children.emplace_back([&, i] { runs[i] = vantrel::testing::runExample(examples[i], base, dataHome); });
    }
    for (std::thread& child : children) child.join();
    for (size_t i = 0; i < examples.size(); ++i) {
      EXPECT_EQ(runs[i].status, 0) << "example \"" << examples[i].name << "\" printed:\n" << runs[i].output;
      const std::optional<std::string> missing = vantrel::testing::missingLine(examples[i], runs[i].output, base);
      EXPECT_FALSE(missing.has_value()) << "example \"" << examples[i].name << "\" did not print \""
                                        << missing.value_or("") << "\"; it printed:\n" << runs[i].output;
    }
  }
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
