/*
 * Shows the frames of one media player in a node. The constructor keeps the player id only when
 * that player exists, and registration subscribes to frame notices. Each notice copies a newer
 * frame into a Cairo image and redraws. A new presentation size marks the layout node dirty and
 * schedules a flush, so measure fits that size again.
 */
#include "ui/nodes/node_video.h"

#include "engine/script_value.h"
#include "services/media_player_manager.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/node_factory.h"
#include "ui/nodes/picture_fit.h"
#include "ui/screen/ui_screen.h"

#include <cairo.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace vantrel {

namespace pv = platform::view;

namespace {

// Player ids are counted from 0; larger than this no script number holds exactly.
constexpr double kMaxPlayerId = 9007199254740991.0;

std::optional<std::int64_t> playerIdOf(JSContextRef context, JSObjectRef nodeObject) {
  if (!context || !nodeObject) return std::nullopt;
  JSValueRef value = getProperty(context, nodeObject, "_playerId");
  if (!value || !JSValueIsNumber(context, value)) return std::nullopt;
  const double number = JSValueToNumber(context, value, nullptr);
  // Only whole, finite, non-negative numbers up to 2^53 − 1 pass; 3.5, -1 or NaN leave the node
  // without a player.
  if (!std::isfinite(number) || number != std::trunc(number) || number < 0 || number > kMaxPlayerId) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

// Premultiplies one straight RGBA pixel into Cairo's native ARGB32 word.
inline std::uint32_t premultiplied(const std::uint8_t* p) {
  const std::uint32_t a = p[3];
  // Opaque pixels skip the multiply; otherwise red 200 at alpha 128 gives (200·128 + 127) / 255 =
  // 100.
  if (a == 255) return 0xff000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
}

// One row of straight RGBA into ARGB32. Video pixels are nearly always opaque: those need only
// their red and blue swapped, which the compiler vectorises; rows with any translucent pixel
// are premultiplied afterwards.
void convertRow(const std::uint8_t* in, std::uint32_t* out, int width) {
  if constexpr (std::endian::native == std::endian::little) {
    // ANDed across the row, the top byte stays 0xff only when every pixel's alpha is 255.
    std::uint32_t alphas = 0xffffffffu;
    for (int x = 0; x < width; ++x) {
      std::uint32_t word;
      std::memcpy(&word, in + 4 * x, 4);  // R, G, B, A from the lowest byte
      alphas &= word;
      // Green and alpha stay, while red and blue trade bytes 0 and 2, which makes an ARGB32 word
      // on a little-endian host.
      out[x] = (word & 0xff00ff00u) | ((word & 0xffu) << 16) | ((word >> 16) & 0xffu);
    }
    if ((alphas >> 24) == 0xffu) return;
  }
  // Big-endian hosts and rows with any translucency are redone pixel by pixel.
  for (int x = 0; x < width; ++x) out[x] = premultiplied(in + 4 * x);
}

}  // namespace

NodeVideo::NodeVideo(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                     CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject), store_(store) {
  layer().setMasksToBounds(true);
  // The player is chosen now and never again; one that does not exist now leaves the node empty.
  std::optional<std::int64_t> id = playerIdOf(context, nodeObject);
  // The id is set only here, so a missing store, manager or player at creation leaves the node
  // without frames for good.
  if (id && store_ && store_->mediaPlayerManager && store_->mediaPlayerManager->getVideoPlayer(*id)) playerId_ = id;
}

void NodeVideo::watchPlayer() {
  if (!playerId_ || !store_ || !store_->mediaPlayerManager) return;
  platform::MediaPlayer* player = store_->mediaPlayerManager->getVideoPlayer(*playerId_);
  if (!player) return;
  // The callback holds only a weak pointer, so a notice after the node is gone does nothing.
  std::weak_ptr<pv::View> weak = weak_from_this();
  subscription_ = player->subscribeFrames([weak] {
    if (std::shared_ptr<pv::View> view = weak.lock()) static_cast<NodeVideo*>(view.get())->takeNewFrame();
  });
  takeNewFrame();
}

void NodeVideo::takeNewFrame() {
  if (!playerId_ || !store_ || !store_->mediaPlayerManager) return;
  platform::MediaPlayer* player = store_->mediaPlayerManager->getVideoPlayer(*playerId_);
  if (player) showNewestFrame(player->frames());
}

bool NodeVideo::showNewestFrame(const platform::VideoFrames& frames) {
  // When copyIfNewer answers false, the method returns before any copy or redraw.
  if (!frames.copyIfNewer(frame_)) return false;
  copyFramePixels();
  setNeedsDisplay();
  // The width is scaled by the pixel aspect ratio: 720 pixels at 32:27 give 853.3 points.
  const double widened =
      static_cast<double>(frame_.width) * frame_.pixelAspectNumerator / frame_.pixelAspectDenominator;
  const pv::Size size{widened, static_cast<double>(frame_.height)};
  if (size == presentationSize_) return true;
  // The first frame (or a new video size): ready for display, so measure again.
  presentationSize_ = size;
  // Before the first measure, while hidden, or without a layout node, only the size is kept for
  // measure to read later.
  if (!hasMeasure_ || !show() || !nodePtr()) return true;
  markNodeDirty(nodePtr());
  if (std::shared_ptr<UIScreen> screen = owningScreen()) screen->scheduleFlush();
  return true;
}

void NodeVideo::copyFramePixels() {
  // The image is reallocated only when the frame size changes; if creation fails, the frame is not
  // copied.
  if (image_.isNull() || image_.width() != frame_.width || image_.height() != frame_.height) {
    image_ = pv::Image::create(frame_.width, frame_.height);
    if (image_.isNull()) return;
  }
  cairo_surface_t* surface = image_.surface();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint8_t* source = frame_.rgba.data();
  const std::size_t rowBytes = static_cast<std::size_t>(frame_.width) * 4;
  for (int y = 0; y < frame_.height; ++y) {
    // Rows are addressed by Cairo's stride, which may exceed width × 4, while the source rows are
    // packed tightly.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
    convertRow(source + rowBytes * static_cast<std::size_t>(y), row, frame_.width);
  }
  cairo_surface_mark_dirty(surface);
}

std::int64_t NodeVideo::measure(float width, std::uint8_t, float height, std::uint8_t) {
  // Tells showNewestFrame that a size change must now dirty the layout node.
  hasMeasure_ = true;
  const pv::Size fitted = fittedSize(presentationSize_, width, height);
  return packMeasuredSize(static_cast<float>(fitted.width), static_cast<float>(fitted.height));
}

void NodeVideo::nodeWillBeForgotten() { subscription_.cancel(); }

void NodeVideo::setObjectFit(const std::string& fit) {
  if (fit == "cover") fit_ = pv::ContentsGravity::ResizeAspectFill;
  else if (fit == "fill") fit_ = pv::ContentsGravity::Resize;
  else fit_ = pv::ContentsGravity::ResizeAspect;
  setNeedsDisplay();
}

void NodeVideo::draw(cairo_t* cr) { drawPicture(cr, image_, presentationSize_, fit_, frame().size()); }

std::shared_ptr<UIScreen> NodeVideo::owningScreen() const {
  if (std::shared_ptr<UIScreen> screen = CreatorUIStore::getNodeScreen(handleValue(nodePtr()))) return screen;
  return store_ ? store_->currentScreen() : nullptr;
}

void registerVideoNodeClass() {
  registerNodeClass("video", [](const NodeCreation& c) {
    auto node = std::make_shared<NodeVideo>(c.type, c.node, c.context, c.object, c.store);
    node->watchPlayer();
    return node;
  });
}

}  // namespace vantrel
