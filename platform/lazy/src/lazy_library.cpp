#include "platform/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "vantrel: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// A library's initialisers may call into another lazily loaded group while it loads.
std::recursive_mutex& bindLock() {
  static auto* lock = new std::recursive_mutex();
  return *lock;
}

const char* nextName(const char* name) { return name + std::strlen(name) + 1; }

// The group's libraries opened in order (reopening a loaded library only counts a reference);
// false, with why, at the first that cannot be.
bool open(const LazyLibrary& library, std::vector<void*>& handles, std::string& error) {
  for (const char* soname = library.sonames; *soname != '\0'; soname = nextName(soname)) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      error = std::string("cannot load ") + soname + ": " + (why != nullptr ? why : "unknown reason");
      return false;
    }
    handles.push_back(handle);
  }
  if (handles.empty()) error = "no libraries to load";
  return !handles.empty();
}

void* find(const std::vector<void*>& handles, const char* name) {
  for (void* handle : handles) {
    if (void* function = dlsym(handle, name)) return function;
  }
  return nullptr;
}

// Points every slot at its function, once; a function none of the libraries has keeps its
// binder, which ends the process when it is called.
void bindSlots(LazyLibrary& library, const std::vector<void*>& handles) {
  if (library.loaded != nullptr) return;
  const char* name = library.names;
  for (size_t i = 0; i < library.count; ++i, name = nextName(name)) {
    if (void* function = find(handles, name)) __atomic_store_n(&library.slots[i], function, __ATOMIC_RELEASE);
  }
  library.loaded = handles.front();
}

}  // namespace

void* vantrel_lazy_bind(LazyLibrary* library, size_t index) {
  std::lock_guard<std::recursive_mutex> guard(bindLock());
  std::vector<void*> handles;
  std::string error;
  if (!open(*library, handles, error)) fail(error);
  bindSlots(*library, handles);
  const char* wanted = library->names;
  for (size_t i = 0; i < index && i < library->count; ++i) wanted = nextName(wanted);
  if (index >= library->count) wanted = "?";
  void* function = index < library->count ? find(handles, wanted) : nullptr;
  if (function == nullptr) fail(std::string("no function ") + wanted + " in " + library->sonames);
  return function;
}

bool vantrel_lazy_load(LazyLibrary& library, std::string* error) {
  std::lock_guard<std::recursive_mutex> guard(bindLock());
  if (library.loaded != nullptr) return true;
  std::vector<void*> handles;
  std::string why;
  if (!open(library, handles, why)) {
    if (error != nullptr) *error = why;
    return false;
  }
  bindSlots(library, handles);
  return true;
}

bool vantrel_lazy_test_rename(LazyLibrary& library, const char* sonames) {
  std::lock_guard<std::recursive_mutex> guard(bindLock());
  if (library.loaded != nullptr) return false;
  library.sonames = sonames;
  return true;
}
