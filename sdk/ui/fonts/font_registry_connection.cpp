/*
 * Points the UI store's font registrar at the shared FontManager. The script's integer weight is
 * widened to the double registerFont takes, and an absent weight stays absent.
 */
#include "ui/fonts/font_registry_connection.h"

#include "ui/creator_ui_store.h"
#include "ui/fonts/font_registry.h"

namespace vantrel {

void connectFontRegistry(CreatorUIStore& store) {
  store.fontRegistrar = [](const std::string& family, std::optional<std::int32_t> weight,
                           std::optional<std::string> style, std::span<const std::uint8_t> bytes) {
    return FontManager::shared().registerFont(
        family, weight ? std::optional<double>(*weight) : std::nullopt, style, bytes);
  };
}

}  // namespace vantrel
