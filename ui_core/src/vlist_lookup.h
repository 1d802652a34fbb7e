// What the rest of the core needs from the virtual lists.
#pragma once

#include "ui_core.h"

namespace cuicore {

// True, with the list's content height, when node is a registered virtual list.
bool vlistContentHeight(CUINodeRef node, float& height);
// A node is being freed: a list it is drops its state, an item root it is stops being
// mounted, so nothing keeps a handle to a freed node.
void vlistNodeFreed(CUINodeRef node);

}  // namespace cuicore
