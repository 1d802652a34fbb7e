#pragma once
// Pixels per point of the main screen.

namespace vantrel {

// From the first display's DPI while SDL's video is up (96 DPI is one pixel per point);
// 2 when there is no screen to ask.
double mainScreenScale();

}  // namespace vantrel
