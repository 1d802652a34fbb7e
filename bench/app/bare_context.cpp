// The baseline for resident memory: a process with one JavaScriptCore context and nothing else.
// Prints "ready" once the context has run a script, then waits to be ended.

#include <JavaScriptCore/JavaScript.h>

#include <unistd.h>

#include <cstdio>

int main() {
  JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
  JSStringRef source = JSStringCreateWithUTF8CString("var ready = 'ready'; ready;");
  JSEvaluateScript(context, source, nullptr, nullptr, 1, nullptr);
  JSStringRelease(source);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}
