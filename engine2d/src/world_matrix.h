#pragma once

#include <cstdint>

#include "mat23.h"

namespace engine2d {

// The up-to-date world matrix of a live entity (the identity for any other id). Recomputes only
// the links of the parent chain whose own revision or whose parent's world revision changed.
Mat23 entityWorldMatrix(int32_t entity);

}  // namespace engine2d
