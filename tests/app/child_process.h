#pragma once
// A child process of the test (the application or the script runner) with extra environment
// entries, its standard output read line by line, and an end the test chooses: a signal, or
// waiting for it to end by itself.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace vantrel::testing {

class ChildProcess {
 public:
  // `environment` entries are "NAME=value", which replace inherited entries of that name, or a
  // bare "NAME", which removes them. With `joinStandardError` the child's standard error is read
  // with its output (lines of both, in the order written).
  ChildProcess(const std::string& binary, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, bool joinStandardError = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> env;
    for (const auto& mine : environment) {
      if (mine.find('=') != std::string::npos) env.push_back(mine);
    }
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('=') + 1);
      bool replaced = false;
      for (const auto& mine : environment) replaced = replaced || mine.rfind(name, 0) == 0 || mine + "=" == name;
      if (!replaced) env.push_back(text);
    }
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), binary);
    const pid_t test = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // A test that ends early (a fatal error, a timeout) takes its child with it, so that no
      // window stays on the display for the next test to find.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != test) _exit(127);
      dup2(fds[1], STDOUT_FILENO);
      if (joinStandardError) dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv, envp;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(binary.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~ChildProcess() {
    if (pid_ > 0 && status_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  const std::vector<std::string>& lines() const { return lines_; }

  // Reads until a line starting with `prefix` arrives (true) or the output ends or time runs out.
  bool waitForLine(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    for (size_t i = scanned_; i < lines_.size(); ++i) {
      if (lines_[i].rfind(prefix, 0) == 0) {
        scanned_ = i + 1;
        return true;
      }
    }
    scanned_ = lines_.size();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_ >= 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd watch{out_, POLLIN, 0};
      if (poll(&watch, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t count = read(out_, buffer, sizeof buffer);
      if (count <= 0) {
        close(out_);
        out_ = -1;
        break;
      }
      pending_.append(buffer, static_cast<size_t>(count));
      size_t newline;
      bool found = false;
      while ((newline = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
        if (!found && lines_.back().rfind(prefix, 0) == 0) {
          found = true;
          scanned_ = lines_.size();
        }
      }
      if (found) return true;
    }
    return false;
  }

  // Reads until `times` lines starting with `prefix` have been read in all (true), or the output
  // ends or time runs out.
  bool waitForCount(const std::string& prefix, long times,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (count(prefix) < times) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !waitForLine(prefix, left)) break;
    }
    return count(prefix) >= times;
  }

  // How many of the lines read so far start with `prefix`.
  long count(const std::string& prefix) const {
    long n = 0;
    for (const auto& line : lines_) n += line.rfind(prefix, 0) == 0;
    return n;
  }

  // Every line read so far, for failure messages.
  std::string transcript() const {
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
  }

  // The text after `prefix` on the last line read that starts with it.
  std::string after(const std::string& prefix) const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
      if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    }
    return "<missing>";
  }

  // Sends `signal` (none: only waits) and waits up to `timeout` for the end. The exit status,
  // or minus the signal that ended it; kRunning when it did not end.
  int end(int signal = 0, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    if (status_ != kRunning || pid_ <= 0) return status_;
    if (signal != 0) kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      waitForLine("\x01", std::chrono::milliseconds(20));  // keeps the pipe drained
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return status_;
      }
    }
    return kRunning;
  }

  static constexpr int kRunning = 1000;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = kRunning;
  std::string pending_;
  std::vector<std::string> lines_;
  size_t scanned_ = 0;
};

}  // namespace vantrel::testing
