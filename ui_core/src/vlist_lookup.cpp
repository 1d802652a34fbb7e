#include "vlist_lookup.h"

namespace cuicore {

// No virtual list is registered yet.
bool vlistContentHeight(CUINodeRef, float&) { return false; }

}  // namespace cuicore
