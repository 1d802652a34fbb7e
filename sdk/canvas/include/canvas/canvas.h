#pragma once
// The canvas core: surfaces drawn from command streams, loaded from images and SVG text, copied,
// encoded and handed to the rest of the system. Main thread only.

#include "canvas/canvas_bitmap.h"
#include "canvas/canvas_font.h"
#include "canvas/command_stream.h"
#include "canvas/surface_table.h"
#include "canvas/text_renderer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::canvas {

struct TextMeasure {
  float width = 0;
  float ascent = 0;
  float descent = 0;  // positive
};

struct LoadedSurface {
  int64_t id = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
};

class Canvas {
 public:
  // Without a lookup the canvas knows the families fontconfig offers.
  explicit Canvas(std::shared_ptr<FontLookup> fonts = nullptr, int64_t firstId = 1);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Replays the stream onto a new bitmap of width × height points at scale pixels per point and
  // stores it under surfaceId, or under a new id when surfaceId is 0. The id, or 0 when no
  // bitmap could be made (an existing surface under that id then stays).
  int64_t rasterize(int64_t surfaceId, double width, double height, double scale, const CommandStream& stream);

  TextMeasure measureText(const std::string& text, const std::string& font);
  // A new surface sharing the picture; 0 for an unknown id.
  int64_t snapshot(int64_t surfaceId);
  std::optional<LoadedSurface> loadSvg(std::string_view svg);
  std::optional<LoadedSurface> loadEncoded(std::span<const uint8_t> bytes);
  // JPEG for exactly "image/jpeg", else PNG; none for an unknown id or a failed encoding.
  std::optional<std::vector<uint8_t>> encode(int64_t surfaceId, std::string_view mime) const;
  std::optional<StraightPixels> straightRGBA(int64_t surfaceId) const;
  std::shared_ptr<const CanvasImage> surfaceImage(int64_t surfaceId) const;
  void destroySurface(int64_t surfaceId) { surfaces_.remove(surfaceId); }

  const SurfaceTable& surfaces() const { return surfaces_; }
  // After fonts were registered: font texts resolve again.
  void fontsChanged() { fontCache_.clear(); }
  // Font texts resolve through this lookup from now on (the font registry's, once it exists).
  void setFontLookup(std::shared_ptr<FontLookup> lookup);

 private:
  std::optional<LoadedSurface> registerImage(BitmapPtr bitmap);

  TextRenderer text_;
  FontCache fontCache_;
  SurfaceTable surfaces_;
};

}  // namespace vantrel::canvas
