#pragma once
// A picture painted into a view's layer, from the byte store ("id:" and a buffer id) or from an
// http(s) URL fetched in the background, and how it fills the view ("contain", "cover", "tile").

#include "platform/view/view.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vantrel {

// Larger downloads are not shown.
inline constexpr std::size_t kBackgroundImageMaxBytes = 32 * 1024 * 1024;

// None or "" clears the picture. A URL's reply is shown only while the URL is still the view's
// current source, only for a 2xx status and only when it decodes.
void setBackgroundImage(platform::view::View& view, const std::optional<std::string>& source);
// "contain" fits the picture, "cover" and "tile" fill; other words change nothing.
void setBackgroundSize(platform::view::View& view, const std::string& size);

// Installs the two as the backgroundImage and backgroundSize appliers' hooks.
void installBackgroundImageHooks();

}  // namespace vantrel
