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

std::vector<void*> open(const LazyLibrary& library) {
  std::vector<void*> handles;
  for (const char* soname = library.sonames; *soname != '\0'; soname = nextName(soname)) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) fail(std::string("cannot load ") + soname + ": " + dlerror());
    handles.push_back(handle);
  }
  return handles;
}

void* find(const std::vector<void*>& handles, const char* name) {
  for (void* handle : handles) {
    if (void* function = dlsym(handle, name)) return function;
  }
  return nullptr;
}

}  // namespace

void* vantrel_lazy_bind(LazyLibrary* library, size_t index) {
  std::lock_guard<std::recursive_mutex> guard(bindLock());
  // Reopening a loaded library only counts a reference.
  const std::vector<void*> handles = open(*library);
  const char* wanted = nullptr;
  const char* name = library->names;
  for (size_t i = 0; i < library->count; ++i, name = nextName(name)) {
    if (i == index) wanted = name;
    if (library->loaded != nullptr) continue;
    if (void* function = find(handles, name)) __atomic_store_n(&library->slots[i], function, __ATOMIC_RELEASE);
  }
  library->loaded = handles.front();
  void* function = wanted != nullptr ? find(handles, wanted) : nullptr;
  if (function == nullptr) fail(std::string("no function ") + (wanted ? wanted : "?") + " in " + library->sonames);
  return function;
}
