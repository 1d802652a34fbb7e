/*
 * Drawn surfaces come from replaying a command stream onto a fresh bitmap sized from points times
 * scale. Snapshots share an existing picture under a new id, and SVG text or encoded bytes become
 * surfaces at one pixel per point. Ids the caller does not give are issued by the surface table's
 * counter, and encode, straightRGBA and surfaceImage look surfaces up there by id. Measuring and
 * replay resolve font texts through the font cache, which holds the lookup.
 */
#include "canvas/canvas.h"

#include "canvas/image_codec.h"
#include "canvas/replay.h"

#include <vectorine/svg_parser.h>
#include <vectorine/svg_renderer.h>

#include <algorithm>
#include <cmath>

namespace vantrel::canvas {

// With no lookup given, a SystemFontLookup is made; text_ is declared before fontCache_, so it
// exists when the cache keeps its reference.
Canvas::Canvas(std::shared_ptr<FontLookup> fonts, int64_t firstId)
    : fontCache_(fonts ? std::move(fonts) : std::make_shared<SystemFontLookup>(), text_),
      surfaces_(firstId) {}

Canvas::~Canvas() = default;

void Canvas::setFontLookup(std::shared_ptr<FontLookup> lookup) {
  // A null lookup is ignored and the current one kept.
  if (lookup) fontCache_.setLookup(std::move(lookup));
}

int64_t Canvas::rasterize(int64_t surfaceId, double width, double height, double scale, const CommandStream& stream) {
  // NaN must be refused here: std::max(NaN, 1.0) returns NaN, so the clamps below would not remove
  // it.
  if (std::isnan(width) || std::isnan(height)) return 0;
  // Sizes under one point, negative ones included, become one point; an infinite size passes on
  // and fails the cap check.
  width = std::max(width, 1.0);
  height = std::max(height, 1.0);
  // A NaN, zero or negative scale draws at one pixel per point.
  if (!(scale > 0)) scale = 1;
  // For example 100.2 points at scale 2 gives ceil(200.4) = 201 pixels; a tiny scale still gives
  // at least one pixel.
  const double pixelWidth = std::max(std::ceil(width * scale), 1.0);
  const double pixelHeight = std::max(std::ceil(height * scale), 1.0);
  // Checked as doubles first: only sizes within the caps are turned into integers.
  if (!(pixelWidth <= kMaxPixelSide) || !(pixelHeight <= kMaxPixelSide)) return 0;
  // The area cap is applied inside makeBitmap, which returns null past it.
  BitmapPtr bitmap = makeBitmap(static_cast<int64_t>(pixelWidth), static_cast<int64_t>(pixelHeight));
  if (!bitmap) return 0;

  ReplayServices services{surfaces_, fontCache_, text_};
  replay(bitmap.get(), scale, stream, services);
  cairo_surface_flush(bitmap.get());
  // Should Cairo have given up on the bitmap itself, what was drawn moves to a sound one.
  if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS) bitmap = copyBitmap(bitmap.get());
  if (!bitmap) return 0;

  // A nonzero surfaceId replaces what is stored there; holders of the old image keep it through
  // their shared pointer.
  int64_t id = surfaceId;
  if (id == 0) {
    std::optional<int64_t> issued = surfaces_.issueId();
    // Should no id be left, the drawn bitmap is dropped and 0 returned.
    if (!issued) return 0;
    id = *issued;
  }
  auto image = std::make_shared<CanvasImage>();
  image->bitmap = std::move(bitmap);
  // The picture keeps the clamped size in points, not the pixel size.
  image->width = width;
  image->height = height;
  surfaces_.store(id, Surface{std::move(image), scale});
  return id;
}

TextMeasure Canvas::measureText(const std::string& text, const std::string& font) {
  std::shared_ptr<const ResolvedFont> resolved = fontCache_.font(font);
  TextMeasure out;
  out.width = static_cast<float>(text_.width(text, *resolved));
  out.ascent = static_cast<float>(resolved->metrics.ascent);
  // Metrics hold descent as negative; TextMeasure reports it positive.
  out.descent = static_cast<float>(-resolved->metrics.descent);
  return out;
}

int64_t Canvas::snapshot(int64_t surfaceId) {
  const Surface* surface = surfaces_.find(surfaceId);
  if (surface == nullptr) return 0;
  const Surface copy = *surface;  // the picture is shared, not copied
  std::optional<int64_t> id = surfaces_.issueId();
  // Nothing is stored when the counter is exhausted.
  if (!id) return 0;
  surfaces_.store(*id, copy);
  return *id;
}

std::optional<LoadedSurface> Canvas::registerImage(BitmapPtr bitmap) {
  // Bitmaps of any other Cairo format are refused before an id is taken.
  if (!bitmap || cairo_image_surface_get_format(bitmap.get()) != CAIRO_FORMAT_ARGB32) return std::nullopt;
  std::optional<int64_t> id = surfaces_.issueId();
  if (!id) return std::nullopt;
  auto image = std::make_shared<CanvasImage>();
  image->bitmap = std::move(bitmap);
  const LoadedSurface loaded{*id, image->pixelWidth(), image->pixelHeight()};
  // Loaded images are stored at one pixel per point, so their size in points equals their pixel
  // size.
  image->width = loaded.width;
  image->height = loaded.height;
  surfaces_.store(*id, Surface{std::move(image), 1});
  return loaded;
}

std::optional<LoadedSurface> Canvas::loadSvg(std::string_view svg) {
  vectorine::SVGParseResult parsed = vectorine::SVGParser::parse(svg);
  if (!parsed) return std::nullopt;
  const vectorine::SVGSize size = parsed.svg->size;
  // A zero, negative or NaN size renders nothing.
  if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
  std::optional<vectorine::SVGImage> rendered =
      vectorine::SVGRenderer(std::move(*parsed.svg)).renderToImage(size, 1, std::nullopt);
  if (!rendered) return std::nullopt;
  // The extra reference is the one adoptBitmap takes over, so the bitmap stays valid once the
  // rendered image is released.
  return registerImage(adoptBitmap(cairo_surface_reference(rendered->surface())));
}

std::optional<LoadedSurface> Canvas::loadEncoded(std::span<const uint8_t> bytes) {
  BitmapPtr bitmap = decodeImage(bytes);
  if (!bitmap) return std::nullopt;
  return registerImage(std::move(bitmap));
}

std::optional<std::vector<uint8_t>> Canvas::encode(int64_t surfaceId, std::string_view mime) const {
  const Surface* surface = surfaces_.find(surfaceId);
  if (surface == nullptr || !surface->image || !surface->image->bitmap) return std::nullopt;
  cairo_surface_t* bitmap = surface->image->bitmap.get();
  // Only the exact text "image/jpeg" picks JPEG; every other value, empty included, gives PNG.
  return mime == "image/jpeg" ? encodeJpeg(bitmap) : encodePng(bitmap);
}

std::optional<StraightPixels> Canvas::straightRGBA(int64_t surfaceId) const {
  const Surface* surface = surfaces_.find(surfaceId);
  if (surface == nullptr || !surface->image || !surface->image->bitmap) return std::nullopt;
  StraightPixels pixels = straightPixels(surface->image->bitmap.get());
  // Empty pixel data is reported as no pixels.
  if (pixels.data.empty()) return std::nullopt;
  return pixels;
}

std::shared_ptr<const CanvasImage> Canvas::surfaceImage(int64_t surfaceId) const {
  const Surface* surface = surfaces_.find(surfaceId);
  return surface == nullptr ? nullptr : surface->image;
}

}  // namespace vantrel::canvas
