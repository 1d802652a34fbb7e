#pragma once
// System libraries loaded on first use: the stubs that cmake/lazy_stub.cmake writes stand in for
// the functions of a group of libraries and call vantrel_lazy_bind on the first call of any.
// Each group is the LazyLibrary `<target>_group`, declared by the header "lazy/<target>.h" that
// the build writes (cmake/VantrelLazyLibraries.cmake).

#include <cstddef>
#include <string>

extern "C" {

// One group's stubs, laid out by the generated stub file.
struct LazyLibrary {
  const char* sonames;  // the libraries' names, each ended by a zero byte, then an empty one
  const char* names;    // `count` function names, each ended by a zero byte
  void** slots;         // each stub jumps through its slot
  size_t count;
  void* loaded;         // non-null once bound
};

// Loads the libraries (once, in order), points every slot at its function and answers the one
// at `index`. A function none of them has ends the process with a line that says which, as the
// dynamic loader would have at start; so does a library that cannot be loaded, for a group whose
// user did not ask vantrel_lazy_load first (nothing sound can stand in for an arbitrary function).
void* vantrel_lazy_bind(LazyLibrary* library, size_t index);
}

// Loads the group's libraries and binds its stubs now, unless that is done: called before the
// first use by code that can go on without the group (with a refusal or an error callback).
// False, with dlerror's text in `error` ("cannot load <name>: ..."), when a library cannot be
// loaded: the stubs stay unbound, the process goes on, and a later call tries again.
bool vantrel_lazy_load(LazyLibrary& library, std::string* error = nullptr);

// For tests only, never called by the product: makes the group load `sonames` (laid out as
// LazyLibrary::sonames, kept by the caller) in place of its own libraries, so that a test can
// name a library that does not exist. False, changing nothing, once the group is loaded.
bool vantrel_lazy_test_rename(LazyLibrary& library, const char* sonames);
