/*
 * Turns the first display's DPI into pixels per point, in half steps and never below 1.
 */
#include "services/system/screen_scale.h"

#include <SDL.h>

#include <cmath>

namespace vantrel {

double mainScreenScale() {
  constexpr double kNoScreen = 2;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() < 1) return kNoScreen;
  float dpi = 0;
  if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 || !std::isfinite(dpi) || dpi <= 0) return kNoScreen;
  // Whole and half steps, as desktops scale.
  const double scale = std::round(dpi / 96.0 * 2) / 2;
  // For example, 144 DPI gives 144/96·2 = 3, which halves to 1.5. 40 DPI rounds to 0.5 and is
  // raised to 1.
  return scale < 1 ? 1 : scale;
}

}  // namespace vantrel
