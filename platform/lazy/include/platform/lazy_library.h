#pragma once
// System libraries loaded on first use: the stubs that cmake/lazy_stub.cmake writes stand in for
// the functions of a group of libraries and call vantrel_lazy_bind on the first call of any.

#include <cstddef>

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
// at `index`. A library that cannot be loaded, or a function none of them has, ends the process
// with a line that says which, as the dynamic loader would have at start.
void* vantrel_lazy_bind(LazyLibrary* library, size_t index);
}
