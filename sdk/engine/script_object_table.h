#pragma once
// The arrays and objects one conversion of a script value has entered, by object: whether each
// is still being read (met again, it is a cycle) or done, and then what its JSON costs and where
// that JSON is, to be copied where it is met again. One flat table of 24-byte entries: a value of
// millions of small arrays is told apart without an allocation for each. Entries are plain data:
// the table is zeroed memory, moved bit by bit as it grows.

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace vantrel {

class ScriptObjectTable {
 public:
  struct Entry {
    JSObjectRef object = nullptr;
    const void* json = nullptr;  // the done container's own array or map, which never moves
    uint32_t text = 0;           // characters of its JSON text, shared parts counted at every place
    uint16_t height = 0;         // its own level and the deepest nesting below it
    bool done = false;
    bool isArray = false;
  };

  static_assert(std::is_trivially_copyable_v<Entry>, "entries are moved and zeroed as plain memory");

  // The entry of an object entered before; else null, and the object is entered now (being
  // read), in the one look.
  const Entry* enter(JSObjectRef object) {
    if (4 * (count_ + 1) > 3 * capacity_) grow();
    for (size_t at = slot(object);; at = (at + 1) & mask_) {
      Entry& entry = entries_[at];
      if (entry.object == object) return &entry;
      if (entry.object == nullptr) {
        entry.object = object;
        ++count_;
        return nullptr;
      }
    }
  }

  // Read whole: its JSON (an array_t or object_t) and what it costs.
  void finish(JSObjectRef object, int height, double text, const nlohmann::json::array_t* array,
              const nlohmann::json::object_t* map) {
    Entry& entry = entries_[indexOf(object)];
    entry.done = true;
    entry.height = static_cast<uint16_t>(height);
    entry.text = static_cast<uint32_t>(text);
    entry.isArray = array != nullptr;
    entry.json = array != nullptr ? static_cast<const void*>(array) : static_cast<const void*>(map);
  }

 private:
  size_t slot(JSObjectRef object) const {
    const auto bits = reinterpret_cast<uintptr_t>(object) >> 4;  // cells are 16-byte aligned
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  size_t indexOf(JSObjectRef object) const {
    size_t at = slot(object);
    while (entries_[at].object != object) at = (at + 1) & mask_;
    return at;
  }

  void grow() {
    const size_t old = capacity_;
    Storage previous = std::move(entries_);
    capacity_ = old == 0 ? 64 : 2 * old;
    entries_ = allocate(capacity_);
    mask_ = capacity_ - 1;
    shift_ = 64;
    for (size_t size = capacity_; size > 1; size >>= 1) --shift_;
    for (size_t i = 0; i < old; ++i) {
      const Entry& entry = previous[i];
      if (entry.object == nullptr) continue;
      size_t at = slot(entry.object);
      while (entries_[at].object != nullptr) at = (at + 1) & mask_;
      entries_[at] = entry;
    }
  }

  // A large table is a mapping of its own, advised onto huge pages: it is written all over at
  // random, and a value of millions of arrays would otherwise take a page fault and a TLB miss
  // for nearly every entry. Being its own mapping, the advice never reaches memory the heap
  // reuses, and unmapping gives it all back. Small tables come from the heap. Both come zeroed.
  static constexpr size_t kMappedFrom = size_t{4} << 20;

  struct Free {
    size_t bytes;  // of a mapping; 0 for the heap
    void operator()(Entry* entries) const {
      if (bytes != 0) {
        munmap(entries, bytes);
      } else {
        std::free(entries);
      }
    }
  };
  using Storage = std::unique_ptr<Entry[], Free>;

  static Storage allocate(size_t count) {
    const size_t bytes = count * sizeof(Entry);
    if (bytes < kMappedFrom) {
      auto* entries = static_cast<Entry*>(std::calloc(count, sizeof(Entry)));
      if (entries == nullptr) throw std::bad_alloc();
      return Storage(entries, Free{0});
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return Storage(static_cast<Entry*>(block), Free{bytes});
  }

  Storage entries_;
  size_t capacity_ = 0;
  size_t count_ = 0;
  size_t mask_ = 0;
  int shift_ = 64;
};

}  // namespace vantrel
