// The default exception handler ends the process, so each case runs a child host.

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct ChildResult {
  std::string out;
  std::string err;
  int status = -1;
};

ChildResult runChild(const std::string& script) {
  gchar* argv[] = {const_cast<gchar*>(SCRIPT_HOST_CHILD), const_cast<gchar*>(script.c_str()), nullptr};
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint waitStatus = 0;
  GError* error = nullptr;
  ChildResult result;
  if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &waitStatus, &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return result;
  }
  result.out = out;
  result.err = err;
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  g_free(out);
  g_free(err);
  return result;
}

TEST(DefaultExceptionHandler, UncaughtExceptionsEndTheProcess) {
  const struct {
    const char* script;
    const char* out;
    const char* err;
  } cases[] = {
      // Errors say where they were raised; this code was evaluated without a source name.
      {"console.log('before'); throw new Error('boom'); console.log('after')",
       "before\nJavaScript error: Error: boom\n    at line 1\n", "JavaScript error: Error: boom\n    at line 1\n"},
      {"throw 'plain text'", "JavaScript error: plain text\n", "JavaScript error: plain text\n"},
      // A later call from native code into the world goes through the same handler.
      {"host.later(() => { throw new TypeError('late') }); console.log('evaluated')",
       "evaluated\nJavaScript error: TypeError: late\n    at line 1\n",
       "JavaScript error: TypeError: late\n    at line 1\n"},
      // Calling undefined from native code is a TypeError too.
      {"host.later(undefined)", "JavaScript error: TypeError: undefined is not a function\n",
       "JavaScript error: TypeError: undefined is not a function\n"},
      // An exception without text.
      {"throw {toString() { throw 1 }}", "JavaScript error: \n", "JavaScript error: Unknown error\n"},
      {"syntax error here", "JavaScript error: SyntaxError: Unexpected identifier 'error'\n    at line 1\n",
       "JavaScript error: SyntaxError: Unexpected identifier 'error'\n    at line 1\n"},
      // Only errors carry a location: a thrown object with a "line" of its own says nothing more.
      {"throw {line: 7, toString() { return 'not an error' }}", "JavaScript error: not an error\n",
       "JavaScript error: not an error\n"},
  };
  for (const auto& c : cases) {
    const ChildResult result = runChild(c.script);
    EXPECT_EQ(result.out, c.out) << c.script;
    EXPECT_EQ(result.err, c.err) << c.script;
    EXPECT_EQ(result.status, 1) << c.script;
  }
}

TEST(DefaultExceptionHandler, AScriptWithoutExceptionsExitsNormally) {
  const ChildResult result = runChild("console.log('fine'); host.later(() => console.log('later'))");
  EXPECT_EQ(result.out, "fine\nlater\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
