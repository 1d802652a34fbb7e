// The lazy loader on a group of its own: zlib's zlibVersion and crc32 behind stubs.
#include "lazy/lazy_test_zlib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

extern "C" const char* zlibVersion();

namespace {

constexpr char kMissing[] = "libvantrel-test-missing.so\0";
constexpr char kZlib[] = "libz.so.1\0";
constexpr char kMath[] = "libm.so.6\0";  // loads, and has no zlibVersion

class LazyLoader : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef LAZY_STUBS
    GTEST_SKIP() << "the libraries are linked as usual on this machine";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

// Each case that loads the group runs in a process of its own (a death test), as a group loads
// once per process.
TEST_F(LazyLoader, AMissingLibraryIsAnErrorTheCallerReportsAndTheProcessGoesOn) {
  EXPECT_EXIT(
      {
        if (!vantrel_lazy_test_rename(lazy_test_zlib_group, kMissing)) std::exit(2);
        std::string error;
        if (vantrel_lazy_load(lazy_test_zlib_group, &error)) std::exit(3);
        if (error.rfind("cannot load libvantrel-test-missing.so: libvantrel-test-missing.so: cannot open shared "
                        "object file",
                        0) != 0) {
          std::exit(4);
        }
        // Asked again, it tries again: the library found now, the stubs run as the functions.
        if (vantrel_lazy_load(lazy_test_zlib_group, &error)) std::exit(5);
        vantrel_lazy_test_rename(lazy_test_zlib_group, kZlib);
        if (!vantrel_lazy_load(lazy_test_zlib_group, &error)) std::exit(6);
        if (std::string(zlibVersion()).empty()) std::exit(7);
        std::exit(vantrel_lazy_test_rename(lazy_test_zlib_group, kMissing) ? 8 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LazyLoader, AFunctionMissingFromALibraryThatLoadedStillEndsTheProcess) {
  EXPECT_DEATH(
      {
        vantrel_lazy_test_rename(lazy_test_zlib_group, kMath);
        if (!vantrel_lazy_load(lazy_test_zlib_group)) std::exit(2);
        zlibVersion();
      },
      "vantrel: no function zlibVersion in libm.so.6");
}

TEST_F(LazyLoader, AStubCalledWithoutLoadingFirstEndsTheProcessWhenTheLibraryIsMissing) {
  EXPECT_DEATH(
      {
        vantrel_lazy_test_rename(lazy_test_zlib_group, kMissing);
        zlibVersion();
      },
      "vantrel: cannot load libvantrel-test-missing.so: ");
}

TEST_F(LazyLoader, TheFirstCallOfAStubLoadsTheGroup) {
  EXPECT_EXIT(
      {
        if (lazy_test_zlib_group.loaded != nullptr) std::exit(2);
        if (std::string(zlibVersion()).empty()) std::exit(3);
        std::exit(lazy_test_zlib_group.loaded != nullptr && vantrel_lazy_load(lazy_test_zlib_group) ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

// The frame a backtrace must reach: the caller of a stub whose first call loads the group.
volatile bool called = false;
__attribute__((noinline)) const char* callThroughStub() {
  const char* version = zlibVersion();
  called = true;  // no tail call: this frame stays below the stub's
  return version;
}

// Backtraces taken while the libraries load (in their initialisers) go through the binder on to
// the code that called the stub: the binder describes its frame.
TEST_F(LazyLoader, BacktracesTakenWhileAGroupLoadsReachTheCallerOfTheStub) {
  EXPECT_EXIT(
      {
        static const std::string probe = std::string(UNWIND_PROBE) + '\0';
        vantrel_lazy_test_rename(lazy_test_zlib_group, probe.c_str());
        if (std::string(callThroughStub()) != "probe") std::exit(2);
        const auto* depth = static_cast<const int*>(dlsym(RTLD_DEFAULT, "lazy_unwind_depth"));
        const auto* frames = static_cast<void* const*>(dlsym(RTLD_DEFAULT, "lazy_unwind_frames"));
        if (depth == nullptr || frames == nullptr || *depth <= 0) std::exit(3);
        const auto start = reinterpret_cast<uintptr_t>(&callThroughStub);
        for (int i = 0; i < *depth; ++i) {
          const auto at = reinterpret_cast<uintptr_t>(frames[i]);
          if (at > start && at < start + 256) std::exit(0);
        }
        std::exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
