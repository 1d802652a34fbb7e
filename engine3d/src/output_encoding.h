#pragma once
// Every View the layer shows goes to the swap chain encoded with the sRGB transfer function.
// Filament's post-processing does that itself; where post-processing is off (software GL, see
// README) the View is drawn into a linear target of its own and a final pass writes it to the
// swap chain encoded.

namespace filament {
class Renderer;
class View;
}  // namespace filament

namespace creator3d {

// Fits the final pass's target to the open scene's viewport; called before each frame begins.
void prepareOutputEncoding();
// Draws the View in the renderer's current frame.
void drawView(filament::Renderer& renderer, filament::View& view);
// Lets go of the linear target while no scene shows (closeScene): its memory is the view's size.
void releaseOutputTarget();
// Lets go of the final pass's objects; the engine's teardown calls it before the engine goes.
void destroyOutputEncoding();

}  // namespace creator3d
