/*
 * Writes one line at a time to standard output or standard error, under a lock that both streams
 * share.
 */
#include "platform/print_line.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace platform {
namespace {

void writeLine(std::FILE* stream, std::string_view line) {
  static std::mutex lock;  // lines from other threads never interleave
  // Building the whole line first lets a single fwrite carry the text and its newline together.
  std::string text(line);
  text.push_back('\n');
  std::lock_guard<std::mutex> guard(lock);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void printLine(std::string_view line) { writeLine(stdout, line); }
void printErrorLine(std::string_view line) { writeLine(stderr, line); }

}  // namespace platform
