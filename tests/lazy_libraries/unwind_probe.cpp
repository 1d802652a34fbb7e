// A stand-in for zlib whose initialiser takes a backtrace: it runs inside vantrel_lazy_bind, while
// the first call of a stub loads it.
#include <execinfo.h>

extern "C" {
extern void* lazy_unwind_frames[64];
extern int lazy_unwind_depth;
const char* zlibVersion();

void* lazy_unwind_frames[64];
int lazy_unwind_depth = -1;

const char* zlibVersion() { return "probe"; }
}

namespace {

__attribute__((constructor)) void takeBacktrace() { lazy_unwind_depth = backtrace(lazy_unwind_frames, 64); }

}  // namespace
