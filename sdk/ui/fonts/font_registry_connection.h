#pragma once
// Makes the UI store's font registrar (used by _creatorUI.registerFont) the process's registry.

namespace vantrel {

class CreatorUIStore;

void connectFontRegistry(CreatorUIStore& store);

}  // namespace vantrel
