/*
 * Starts this same executable again through posix_spawn, with the child's stdout on a pipe. It
 * reads everything the child writes until the pipe closes, then waits for the child and parses two
 * numbers from the last line of its output.
 */
#include "child_figures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

extern char** environ;

namespace vantrel::bench {

std::optional<std::pair<long, long>> childFigures(const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read return 0 once the child exits; while it stays open,
  // the read loop would block.
  close(ends[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got = 0; spawned == 0 && (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  // Searching from size - 2 skips a trailing newline. For "log\n12 34\n" it finds the newline at
  // index 3, so parsing starts at "12 34". Output of a single line gives npos, so parsing starts
  // at 0.
  const size_t last = output.size() > 1 ? output.find_last_of('\n', output.size() - 2) : std::string::npos;
  long first = 0, second = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str() + (last == std::string::npos ? 0 : last + 1), "%ld %ld", &first, &second) != 2) {
    return std::nullopt;
  }
  return std::pair{first, second};
}

}  // namespace vantrel::bench
