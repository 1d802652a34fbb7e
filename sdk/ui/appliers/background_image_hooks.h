#pragma once
// Background images belong to the view decorations; until they are installed here the
// "backgroundImage" and "backgroundSize" appliers reach no view.

#include "platform/view/view.h"

#include <functional>
#include <optional>
#include <string>

namespace vantrel {

struct BackgroundImageHooks {
  // An empty text arrives as none.
  std::function<void(platform::view::View& view, std::optional<std::string> source)> setBackgroundImage;
  std::function<void(platform::view::View& view, const std::string& size)> setBackgroundSize;
};

BackgroundImageHooks& backgroundImageHooks();

}  // namespace vantrel
