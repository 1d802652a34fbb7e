// The constant property registry: what kind of property each id is, its default and, for
// shorthands, what it expands into. Sorted by id for binary search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cuiprops {

enum PropKind : uint8_t {
  kKindLayout = 0,     // applied to Yoga by the core
  kKindHost = 1,       // host callback; reset to the registry default
  kKindInherited = 2,  // host callback; reset takes the theme variable named by inheritKey
  kKindHostColor = 3,  // colour callback; reset through the host's reset callback
  kKindGradient = 4,   // gradients callback; reset through the reset callback
  kKindShorthand = 5,  // never stored; expanded into its expansion list
};

enum PropFlags : uint8_t {
  kFlagColor = 1u << 0,
  kFlagLength = 1u << 1,   // stored only
  kFlagNumeric = 1u << 2,  // stored only
};

struct PropMeta {
  uint32_t id;
  uint8_t kind;
  uint8_t flags;
  uint8_t expandCount;
  float defaultNumber;
  const char* defaultText;  // null: none
  const char* inheritKey;   // null: none
  const uint32_t* expand;   // expandCount ids, shorthands only
  const char* name;         // for diagnostics and checks
};

struct PropAlias {
  uint32_t alias;
  uint32_t canonical;
};

constexpr size_t kMetaCount = 114;
constexpr size_t kAliasCount = 18;

extern const std::array<PropMeta, kMetaCount> kMeta;
extern const std::array<PropAlias, kAliasCount> kAlias;

// The registry row of id, or null.
const PropMeta* findMeta(uint32_t id);
// The canonical id of an alias; any other id unchanged. Resolved once, never chained.
uint32_t resolveAlias(uint32_t id);

inline bool isColorRow(const PropMeta* meta) { return meta && (meta->flags & kFlagColor); }

}  // namespace cuiprops
