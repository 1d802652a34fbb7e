/*
 * Implements UtilsWorld's helpers on top of EngineTestWorld. Setup points storage at a private
 * temporary XDG_DATA_HOME and clears the reachability source. The remaining helpers evaluate
 * script to text, store raw bytes as buffers, collect uncaught script exceptions and capture
 * stdout.
 */
#include "utils_world.h"

#include "services/app_events.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>

namespace vantrel::testing {
namespace {

// Storage files of these tests go to a folder of their own, never the user's.
const bool kPrivateDataHome = [] {
  // g_mkdtemp replaces the X's in place. The static path outlives this initializer, so the atexit
  // handler can still remove the folder.
  char folder[] = "/tmp/vantrel-utils-tests-XXXXXX";
  if (g_mkdtemp(folder) == nullptr) return false;
  static std::string path = folder;
  // Overwrites any XDG_DATA_HOME already set.
  setenv("XDG_DATA_HOME", path.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  });
  return true;
}();

}  // namespace

void UtilsWorld::SetUp() {
  ASSERT_TRUE(kPrivateDataHome);
  AppEvents::setReachabilitySource(nullptr);
  EngineTestWorld::SetUp();
}

std::string UtilsWorld::text(const std::string& code) {
  JSValueRef value = evaluateScript(world(), code);
  // A null result means the script threw, shown as "<exception>".
  return value != nullptr ? toText(world(), value) : "<exception>";
}

std::vector<std::string> UtilsWorld::run(const std::string& code) {
  eval(code);
  return takeReports();
}

int64_t UtilsWorld::store(const std::string& bytes) {
  return Buffers::putBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void UtilsWorld::catchExceptions() {
  setExceptionHandler(world(), [this](JSContextRef context, JSValueRef exception) {
    exceptions.push_back(toText(context, exception));
  });
}

std::string printedBy(const std::function<void()>& body) {
  ::testing::internal::CaptureStdout();
  body();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace vantrel::testing
