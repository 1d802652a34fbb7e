// What the layout queries need from the virtual lists.
#pragma once

#include "ui_core.h"

namespace cuicore {

// True, with the list's content height, when node is a registered virtual list.
bool vlistContentHeight(CUINodeRef node, float& height);

}  // namespace cuicore
