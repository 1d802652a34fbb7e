#pragma once
// The `_creatorCanvas` bridge: translates script calls to the canvas core and back. Surfaces
// belong to the process, not to a script world. Main thread only.

#include "canvas/canvas.h"
#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vantrel {

class CreatorCanvasHandler {
 public:
  CreatorCanvasHandler();
  // With the font lookup the font registry provides.
  explicit CreatorCanvasHandler(std::shared_ptr<canvas::FontLookup> fonts);
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  int64_t nextSurfaceId() const { return canvas_.surfaces().nextId(); }

  // For 2D and 3D textures: the surface's pixels as straight RGBA; none for an unknown id.
  std::optional<canvas::StraightPixels> straightRGBA(int64_t surfaceId) const {
    return canvas_.straightRGBA(surfaceId);
  }
  // For image nodes: the surface's current picture itself, shared; null for an unknown id.
  std::shared_ptr<const canvas::CanvasImage> surfaceImage(int64_t surfaceId) const {
    return canvas_.surfaceImage(surfaceId);
  }

  // The font registry hands its lookup over here, and reports new registrations.
  void setFontLookup(std::shared_ptr<canvas::FontLookup> fonts) { canvas_.setFontLookup(std::move(fonts)); }
  void fontsChanged() { canvas_.fontsChanged(); }

  canvas::Canvas& canvas() { return canvas_; }

 private:
  void defineMethods();

  canvas::Canvas canvas_;
  ScriptClass<CreatorCanvasHandler> scriptClass_{"CreatorCanvas"};
};

}  // namespace vantrel
