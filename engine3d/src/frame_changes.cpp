// The count of changes to what the next render draws.
#include "creator3d.h"

namespace creator3d {

namespace {
uint64_t changes = 0;
}  // namespace

uint64_t frameChangeCount() { return changes; }

void noteFrameChange() { ++changes; }

}  // namespace creator3d
