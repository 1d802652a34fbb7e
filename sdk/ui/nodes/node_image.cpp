/*
 * Turns a script "image" node's source into the one picture the view draws, then fits and measures
 * it. A URL is downloaded and decoded off the main thread. A byte-store buffer is decoded at once.
 * A canvas surface's bitmap is shared and redrawn when the canvas reports a change. SVG markup is
 * rendered off the main thread at the frame's size. takeSource and renderSVG raise generation_,
 * and each late result checks it, so only the newest request reaches shown_. applyImage derives
 * shown_ from baseImage_ and the source rectangle. measure reports the content size, and
 * invalidateMeasure asks for a new layout only once measure has run.
 */
#include "ui/nodes/node_image.h"

#include "bridges/creator_canvas_handler.h"
#include "canvas/image_codec.h"
#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "platform/view/window.h"
#include "services/buffers.h"
#include "services/network/http_fetch.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/image_work.h"
#include "ui/nodes/node_factory.h"
#include "ui/nodes/picture_fit.h"
#include "ui/screen/ui_screen.h"
#include "vectorine/svg_parser.h"
#include "vectorine/svg_renderer.h"

#include <cairo.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

namespace vantrel {

namespace pv = platform::view;

namespace {

// Image downloads: http and https only, each network wait bounded by 30 s.
HttpFetch& imageFetch() {
  // Created on first use and never deleted, so every download shares one fetcher with its
  // 30-second limit, and static teardown never destroys it.
  static auto* fetch = new HttpFetch(std::chrono::seconds(30));
  return *fetch;
}

// A failed decode gives an empty Picture, which callers test with isNull; otherwise the size in
// points equals the bitmap's pixel size.
NodeImage::Picture decodedPicture(std::span<const std::uint8_t> bytes) {
  canvas::BitmapPtr bitmap = canvas::decodeImage(bytes);
  if (!bitmap) return {};
  pv::Image image = pv::Image::fromSurface(bitmap.get());
  return {image, pv::Size(image.width(), image.height())};
}

// Tests presence, not value, so a key that holds undefined still counts and picks its branch in
// takeSource.
bool hasProperty(JSContextRef context, JSObjectRef object, const char* name) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  const bool has = JSObjectHasProperty(context, object, key);
  JSStringRelease(key);
  return has;
}

// A whole number that fits a 32-bit signed integer.
std::optional<std::int32_t> wholeInt32(JSContextRef context, JSValueRef value) {
  // For example, 7 gives 7, while 7.5, NaN, Infinity, 2147483648 and a numeric string all give
  // none.
  if (!JSValueIsNumber(context, value)) return std::nullopt;
  const double number = JSValueToNumber(context, value, nullptr);
  if (!std::isfinite(number) || number != std::trunc(number) || number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

// A crop of `rect` (in pixels) out of `image`, at whole pixels; none when nothing of the image
// is inside it.
pv::Image cropped(const pv::Image& image, const pv::Rect& rect) {
  // Edges are widened outward to whole pixels and clamped to the image. In a 25×10 image, (10.4,
  // 5, 20.2, 8) gives left 10, top 5, right min(25, 31) = 25 and bottom min(10, 13) = 10, so the
  // crop is 15×5.
  const double left = std::max(0.0, std::floor(rect.x));
  const double top = std::max(0.0, std::floor(rect.y));
  const double right = std::min<double>(image.width(), std::ceil(rect.x + rect.width));
  const double bottom = std::min<double>(image.height(), std::ceil(rect.y + rect.height));
  if (!(right > left) || !(bottom > top)) return {};
  pv::Image out = pv::Image::create(static_cast<int>(right - left), static_cast<int>(bottom - top));
  if (out.isNull()) return {};
  cairo_t* cr = cairo_create(out.surface());
  // SOURCE copies the pixels, alpha included, instead of blending them over the new surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // The negative offset puts the crop's top-left corner at the new surface's origin.
  cairo_set_source_surface(cr, image.surface(), -left, -top);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Flushes so that later readers of the surface see the painted pixels.
  cairo_surface_flush(out.surface());
  return out;
}

// Sides that are finite numbers above 0.
bool isDrawableSize(const pv::Size& size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

bool isUsableRect(const pv::Rect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && isDrawableSize(rect.size());
}

}  // namespace

NodeImage::NodeImage(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                     CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject), store_(store) {
  // Clips the drawing to the view, because a cover fit can overflow the frame.
  layer().setMasksToBounds(true);
  if (!context || !nodeObject) return;
  // A script array whose length is 4 or more gives (x, y, w, h) as 32-bit floats.
  JSObjectRef rect = asObject(context, getProperty(context, nodeObject, "_sourceRect"));
  // Elements are read with JSValueToNumber, so a non-number becomes NaN, and isUsableRect later
  // treats such a rectangle as absent.
  if (rect && JSValueIsArray(context, rect) &&
      JSValueToNumber(context, getProperty(context, rect, "length"), nullptr) >= 4) {
    float v[4];
    for (unsigned i = 0; i < 4; ++i)
      v[i] = static_cast<float>(JSValueToNumber(context, JSObjectGetPropertyAtIndex(context, rect, i, nullptr), nullptr));
    sourceRect_ = pv::Rect(v[0], v[1], v[2], v[3]);
    // With a source rectangle, the crop is stretched to the frame, as in setSourceRect.
    fit_ = pv::ContentsGravity::Resize;
  }
}

// ---- Sources ------------------------------------------------------------------------------------

void NodeImage::takeSource(JSContextRef context, JSValueRef source) {
  // Raised first, so any download or SVG rendering still under way for an earlier source is
  // dropped when it arrives.
  ++generation_;
  // The latest source alone decides what shows: an older canvas surface is no longer followed.
  canvasSurfaceId_.reset();
  if (source && JSValueIsString(context, source)) {
    downloadImage(toText(context, source));
    return;
  }
  JSObjectRef object = source ? asObject(context, source) : nullptr;
  // SVG is tested before canvasSurface, so an object with both keys is shown as SVG.
  if (object && hasProperty(context, object, "svg")) {
    setSVG(toText(context, getProperty(context, object, "svg")), cssColor(context, getProperty(context, object, "tintColor")));
    return;
  }
  if (object && hasProperty(context, object, "canvasSurface")) {
    setCanvasSurface(context, getProperty(context, object, "canvasSurface"));
    return;
  }
  JSValueRef id = object ? getProperty(context, object, "_id") : nullptr;
  if (!id || !JSValueIsNumber(context, id)) {
    // Nothing to show: no source, or an object that names none.
    dropSVG();
    baseImage_ = {};
    shown_ = {};
    applyImage();
    invalidateMeasure();
    return;
  }
  // An _id that is not a whole 32-bit number, a missing buffer or undecodable bytes leave the
  // current picture as it is.
  std::optional<std::int32_t> bufferId = wholeInt32(context, id);
  std::shared_ptr<const std::vector<std::uint8_t>> bytes = bufferId ? Buffers::share(*bufferId) : nullptr;
  if (!bytes) return;
  // Decoded synchronously on the calling thread, unlike a downloaded body.
  Picture picture = decodedPicture(*bytes);
  if (!picture.isNull()) setBaseImage(std::move(picture));
}

void NodeImage::updateNode(JSContextRef context, const std::string& key, JSValueRef value) {
  if (key != "src") return;
  JSObjectRef object = value ? asObject(context, value) : nullptr;
  // The markup goes, except for an SVG source, which replaces it.
  if (!object || !hasProperty(context, object, "svg")) dropSVG();
  takeSource(context, value);
}

void NodeImage::downloadImage(const std::string& url) {
  // A rejected URL is ignored without a message, and the current picture stays.
  if (fetchUrlRejection(url)) return;
  // A weak reference, so a pending download does not keep the view alive.
  std::weak_ptr<pv::View> weak = weak_from_this();
  const std::uint64_t generation = generation_;
  FetchCallbacks callbacks;
  callbacks.onComplete = [weak, generation](std::int64_t bufferId, std::int64_t status) {
    std::shared_ptr<const std::vector<std::uint8_t>> body = Buffers::share(bufferId);
    // The body is taken from the byte store at once; the shared pointer keeps the bytes for the
    // decoder.
    Buffers::remove(bufferId);
    // A status outside 200–299, an empty body or one above 32 MiB is dropped silently.
    if (status < 200 || status > 299 || !body || body->empty() || body->size() > kMaxDownloadBytes) return;
    // Decoding can take a while: off the main thread, then back to show it.
    runImageWork([weak, generation, body] {
      Picture picture = decodedPicture(*body);
      if (picture.isNull()) return;
      platform::postToMain([weak, generation, picture] {
        std::shared_ptr<pv::View> view = weak.lock();
        if (!view) return;
        auto* self = static_cast<NodeImage*>(view.get());
        // A hidden view, or one that has taken a newer source since, discards the decoded picture.
        if (!self->show() || self->generation_ != generation) return;
        self->setBaseImage(picture);
      });
    });
  };
  // A failed request changes nothing on screen.
  callbacks.onReject = [](const std::string&) {};
  FetchRequest request;
  request.url = url;
  imageFetch().start(std::move(request), std::move(callbacks));
}

void NodeImage::setBaseImage(Picture picture) {
  dropSVG();
  // Clears the canvas link; setCanvasSurface sets it again after this call, so that order must
  // stay.
  canvasSurfaceId_.reset();
  baseImage_ = std::move(picture);
  applyImage();
  invalidateMeasure();
}

void NodeImage::applyImage() {
  if (svgMarkup_) {
    // An SVG picture is shown as rendered; the source rectangle does not apply to it.
    setNeedsDisplay();
    return;
  }
  // shown_ is always rebuilt from baseImage_. If baseImage_ is 100×100 and the source rectangle is
  // (0, 0, 50, 50), shown_ becomes the 50×50 crop. A rectangle wholly outside the image falls back
  // to the whole image.
  if (baseImage_.isNull()) {
    shown_ = {};
  } else if (!sourceRect_ || !isUsableRect(*sourceRect_)) {
    shown_ = baseImage_;
  } else {
    pv::Image crop = cropped(baseImage_.image, *sourceRect_);
    shown_ = crop.isNull() ? baseImage_ : Picture{crop, sourceRect_->size()};
  }
  setNeedsDisplay();
}

void NodeImage::setCanvasSurface(JSContextRef context, JSValueRef value) {
  std::optional<std::int32_t> id = wholeInt32(context, value);
  // The canvas handler is held weakly by the store; a gone handler, an unusable id or a missing
  // bitmap are all reported as "not found".
  std::shared_ptr<CreatorCanvasHandler> canvas = store_ ? store_->canvasHandler.lock() : nullptr;
  std::shared_ptr<const canvas::CanvasImage> image = canvas && id ? canvas->surfaceImage(*id) : nullptr;
  if (!image || !image->bitmap) {
    platform::printLine("Error loading image: canvas surface " + (id ? std::to_string(*id) : toText(context, value)) +
                        " not found");
    return;
  }
  // The canvas's own bitmap, shared rather than copied.
  setBaseImage({pv::Image::fromSurface(image->bitmap.get()), pv::Size(image->width, image->height)});
  canvasSurfaceId_ = *id;
  // Registers the view for refreshes once per surface id; a repeat insert returns false and skips
  // the registration.
  if (registeredSurfaces_.insert(*id).second) {
    std::shared_ptr<pv::View> self = shared_from_this();
    // The aliasing constructor shares ownership with the view while pointing at its
    // NodeImageStyling base.
    CreatorUIStore::registerCanvasSurfaceNode(*id, std::shared_ptr<NodeImageStyling>(self, static_cast<NodeImageStyling*>(this)));
  }
}

void NodeImage::refreshCanvasSurface(std::int64_t surfaceId) {
  // An empty optional never equals an id, so a view that follows no surface ignores every refresh.
  if (canvasSurfaceId_ != surfaceId) return;
  std::shared_ptr<CreatorCanvasHandler> canvas = store_ ? store_->canvasHandler.lock() : nullptr;
  std::shared_ptr<const canvas::CanvasImage> image = canvas ? canvas->surfaceImage(surfaceId) : nullptr;
  if (!image || !image->bitmap) return;
  const pv::Size size(image->width, image->height);
  const bool sameSize = !baseImage_.isNull() && baseImage_.size == size;
  dropSVG();
  baseImage_ = {pv::Image::fromSurface(image->bitmap.get()), size};
  applyImage();
  // A redraw of the same size needs no layout pass.
  if (!sourceRect_ && !sameSize) invalidateMeasure();
}

// ---- SVG ------------------------------------------------------------------------------------------

void NodeImage::setSVG(std::optional<std::string> markup, std::optional<pv::Color> tint) {
  svgMarkup_ = std::move(markup);
  svgTint_ = tint;
  baseImage_ = {};
  canvasSurfaceId_.reset();
  // Zeroed so that until a rendering arrives, any positive frame differs from it and applyFrame
  // renders again.
  lastSVGRenderSize_ = pv::Size();
  renderSVG();
}

void NodeImage::dropSVG() {
  svgMarkup_.reset();
  svgIntrinsicSize_.reset();
}

void NodeImage::renderSVG() {
  if (!svgMarkup_) return;
  const pv::Size bounds = frame().size();
  // A frame with a zero side renders at the SVG's own size instead.
  const std::optional<pv::Size> target = bounds.width > 0 && bounds.height > 0 ? std::optional(bounds) : std::nullopt;
  // Also makes earlier renderings and downloads stale.
  const std::uint64_t generation = ++generation_;
  std::optional<vectorine::SVGColor> tint;
  if (svgTint_) {
    tint = vectorine::SVGColor{static_cast<float>(svgTint_->red), static_cast<float>(svgTint_->green),
                               static_cast<float>(svgTint_->blue), static_cast<float>(svgTint_->alpha)};
  }
  // Read on the main thread before the work is queued.
  const double scale = pixelRatio();
  std::weak_ptr<pv::View> weak = weak_from_this();
  // The markup is copied into the task, so later source changes cannot affect a rendering in
  // progress.
  runImageWork([weak, markup = *svgMarkup_, target, generation, tint, scale] {
    vectorine::SVGParseResult parsed = vectorine::SVGParser::parse(std::string_view(markup));
    if (!parsed) return;
    const vectorine::SVGSize own = parsed.svg->size;
    // SVG without a positive size of its own renders nothing.
    if (!(own.width > 0) || !(own.height > 0)) return;
    const pv::Size renderSize = target.value_or(pv::Size(own.width, own.height));
    if (!isDrawableSize(renderSize)) return;
    std::optional<vectorine::SVGImage> image = vectorine::SVGRenderer(std::move(*parsed.svg))
                                                   .renderToImage({renderSize.width, renderSize.height}, scale, tint);
    if (!image) return;
    Picture picture{pv::Image::fromSurface(image->surface()), renderSize};
    if (picture.isNull()) return;
    platform::postToMain([weak, generation, own, picture, target] {
      std::shared_ptr<pv::View> view = weak.lock();
      if (!view) return;
      static_cast<NodeImage*>(view.get())
          ->showSVGRendering(generation, pv::Size(own.width, own.height), picture, target.value_or(pv::Size()));
    });
  });
}

void NodeImage::showSVGRendering(std::uint64_t generation, pv::Size intrinsic, Picture picture, pv::Size target) {
  // Drops the rendering when the view is hidden, a newer generation exists, or the markup was
  // removed.
  if (!show() || generation != generation_ || !svgMarkup_) return;
  const bool intrinsicChanged = !svgIntrinsicSize_ || *svgIntrinsicSize_ != intrinsic;
  svgIntrinsicSize_ = intrinsic;
  shown_ = std::move(picture);
  lastSVGRenderSize_ = target;
  setNeedsDisplay();
  // Only a change in the SVG's own size needs a new layout; a re-render at a new frame size does
  // not.
  if (intrinsicChanged) invalidateMeasure();
}

double NodeImage::pixelRatio() const {
  // Uses the hosting window's ratio when it is finite and positive, else 2.
  if (auto* window = dynamic_cast<const pv::Window*>(host())) {
    const double ratio = window->pixelRatio();
    if (std::isfinite(ratio) && ratio > 0) return ratio;
  }
  return 2;
}

// ---- Styling ----------------------------------------------------------------------------------

void NodeImage::setTintColor(std::optional<pv::Color> color) {
  // SVG takes the tint by rendering again; other pictures only store it in contentTint_.
  if (svgMarkup_) {
    svgTint_ = color;
    renderSVG();
    return;
  }
  contentTint_ = color;
}

void NodeImage::setObjectFit(const std::string& fit) {
  // cover maps to ResizeAspect, contain to ResizeAspectDown and fill to Resize. Any other name is
  // ignored and does not redraw.
  if (fit == "cover") fit_ = pv::ContentsGravity::ResizeAspect;
  else if (fit == "contain") fit_ = pv::ContentsGravity::ResizeAspectDown;
  else if (fit == "fill") fit_ = pv::ContentsGravity::Resize;
  else return;
  setNeedsDisplay();
}

void NodeImage::setSourceRect(pv::Rect rect) {
  sourceRect_ = rect;
  fit_ = pv::ContentsGravity::Resize;
  applyImage();
}

// ---- Layout ------------------------------------------------------------------------------------

void NodeImage::applyFrame() {
  // The base class places the view first, so frame() below is the new size.
  NodeProtocol::applyFrame();
  const pv::Size bounds = frame().size();
  if (svgMarkup_ && bounds.width > 0 && bounds.height > 0 && bounds != lastSVGRenderSize_) renderSVG();
}

std::int64_t NodeImage::measure(float width, std::uint8_t, float height, std::uint8_t) {
  // From now on, invalidateMeasure may mark the layout dirty.
  hasMeasure_ = true;
  pv::Size content;
  // Priority is source rectangle, then SVG own size, then base image, then what is shown. A
  // 200×100 image cropped by a 50×50 rectangle measures from 50×50.
  if (sourceRect_) {
    // A rectangle that crops nothing sizes nothing either.
    content = isUsableRect(*sourceRect_) ? sourceRect_->size() : pv::Size();
  } else if (svgIntrinsicSize_) {
    content = *svgIntrinsicSize_;
  } else if (!baseImage_.isNull()) {
    content = baseImage_.size;
  } else if (!shown_.isNull()) {
    content = shown_.size;
  }
  const pv::Size fitted = fittedSize(content, width, height);
  return packMeasuredSize(static_cast<float>(fitted.width), static_cast<float>(fitted.height));
}

std::shared_ptr<UIScreen> NodeImage::owningScreen() const {
  // Prefers the screen that holds the node, else the store's current screen.
  if (std::shared_ptr<UIScreen> screen = CreatorUIStore::getNodeScreen(handleValue(nodePtr()))) return screen;
  return store_ ? store_->currentScreen() : nullptr;
}

void NodeImage::invalidateMeasure() {
  // Does nothing before the first measure, while the view is hidden, or without a layout node.
  if (!hasMeasure_ || !show() || !nodePtr()) return;
  markNodeDirty(nodePtr());
  if (std::shared_ptr<UIScreen> screen = owningScreen()) screen->scheduleFlush();
}

void NodeImage::draw(cairo_t* cr) { drawPicture(cr, shown_.image, shown_.size, fit_, frame().size()); }

// ---- Tint text ----------------------------------------------------------------------------------

std::optional<pv::Color> NodeImage::cssColor(JSContextRef context, JSValueRef value) {
  // Only leading-hash hex forms are accepted; named colours and rgb() give none.
  if (!value || !JSValueIsString(context, value)) return std::nullopt;
  std::string text = toText(context, value);
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.erase(0, 1);
  // Each digit is doubled: "#abc" becomes "aabbcc", which is red 0xaa, green 0xbb, blue 0xcc.
  if (text.size() == 3) text = {text[0], text[0], text[1], text[1], text[2], text[2]};
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint32_t packed = 0;
  // Eight hex digits fit a uint32 exactly. Parsing must reach the end, so any non-hex character,
  // including an "0x" prefix, is rejected.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), packed, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // In the eight-digit form, alpha is the last byte.
  if (text.size() == 8) {
    return pv::Color::rgba8(static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
                            static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed));
  }
  return pv::Color::rgba8(static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
                          static_cast<std::uint8_t>(packed));
}

void registerImageNodeClass() {
  registerNodeClass("image", [](const NodeCreation& c) {
    auto node = std::make_shared<NodeImage>(c.type, c.node, c.context, c.object, c.store);
    // The source is read before the node's styles apply, so that an initial tint tints it.
    if (c.context && c.object) node->takeSource(c.context, getProperty(c.context, c.object, "_src"));
    return node;
  });
}

}  // namespace vantrel
