// peak_child FILE PROGRAM [ARGUMENT...]: runs the program as a child, passes its standard streams
// through, writes the child's peak resident memory (KiB, with its own children's) into FILE and
// exits with the child's status. A process that execs keeps the peak of the memory it had before,
// so a runner started from a test process counts the test's memory as its own; started from this
// small process, its figure is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: peak_child FILE PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  pid_t waited = -1;
  do {
    waited = wait4(child, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) return 126;
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
