#pragma once
// Large blocks that are filled at once: asked to come in huge pages, so that filling one takes a
// few page faults, not one for every 4 KiB (each costs far more than writing the page does).

#include <cstddef>

namespace vantrel {

// Advice only, for the whole huge pages inside the block, before it is first written; where the
// kernel offers none the block stays on small pages. Blocks under 4 MiB are left as they are.
void adviseHugePages(void* block, size_t size);

}  // namespace vantrel
