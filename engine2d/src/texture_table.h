// The 2D texture table as the entity store sees it: liveness and pixel size. The renderer makes
// and frees the GPU objects and records them in the slots it allocates here.
#pragma once

#include <cstdint>

#include "tables.h"

namespace engine2d {

// Appends a zeroed, dead slot (the dummy slot 0 first when the table is empty) and answers its
// index. Ids are never reused.
int32_t allocTexture();

// The live texture of that id, or null.
Texture2D* liveTexture(int32_t id);

// Marks a slot dead for good with every field zero; the caller has freed its GPU objects.
void clearTextureSlot(int32_t id);

}  // namespace engine2d
