#pragma once
// The view of a script node of type "image": one picture from a URL, the byte store, a canvas
// surface or SVG markup, optionally cropped to a source rectangle, fitted into the view and
// measured so that an image without a fixed size takes its picture's size.
//
// Only the latest source's result is ever shown: every new source and every SVG rendering
// request starts a new generation, and late downloads or renderings of an older one are dropped.

#include "ui/nodes/node.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/bridge_abilities.h"

#include "platform/view/color.h"
#include "platform/view/image.h"
#include "platform/view/layer.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vantrel {

class CreatorUIStore;
class UIScreen;

class NodeImage : public Node, public NodeImageStyling, public NodeSourceRectangle {
 public:
  // Downloads larger than this are not shown.
  static constexpr std::size_t kMaxDownloadBytes = 32 * 1024 * 1024;

  // A picture and its size in points (its pixels may be more, at a higher scale).
  struct Picture {
    platform::view::Image image;
    platform::view::Size size;
    bool isNull() const { return image.isNull(); }
  };

  // Reads "_sourceRect" and "ll"; the source is taken by takeSource once the node is owned.
  NodeImage(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
            CreatorUIStore* store);

  // Takes a "_src" or "src" value: a URL text, {svg, tintColor}, {canvasSurface} or a byte
  // store object with a number "_id". Anything else shows nothing.
  void takeSource(JSContextRef context, JSValueRef source);

  // NodeProtocol
  void applyFrame() override;
  std::int64_t measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) override;
  void updateNode(JSContextRef context, const std::string& key, JSValueRef value) override;

  // NodeImageStyling. Tints apply to SVG pictures only: other pictures have no template form.
  void setTintColor(std::optional<platform::view::Color> color) override;
  void setObjectFit(const std::string& fit) override;
  void refreshCanvasSurface(std::int64_t surfaceId) override;

  // NodeSourceRectangle
  std::optional<platform::view::Rect> sourceRect() const override { return sourceRect_; }
  void setSourceRect(platform::view::Rect rect) override;

  // What the view shows now, and how it fits it.
  const Picture& shownPicture() const { return shown_; }
  platform::view::ContentsGravity fit() const { return fit_; }
  bool hasMeasure() const { return hasMeasure_; }

  // "#rgb", "#rrggbb" or "#rrggbbaa"; none for anything else.
  static std::optional<platform::view::Color> cssColor(JSContextRef context, JSValueRef value);

 protected:
  void draw(cairo_t* cr) override;

 private:
  void downloadImage(const std::string& url);
  void setBaseImage(Picture picture);
  void applyImage();
  void setCanvasSurface(JSContextRef context, JSValueRef value);
  void setSVG(std::optional<std::string> markup, std::optional<platform::view::Color> tint);
  void dropSVG();
  void renderSVG();
  void showSVGRendering(std::uint64_t generation, platform::view::Size intrinsic, Picture picture,
                        platform::view::Size target);
  void invalidateMeasure();
  double pixelRatio() const;
  std::shared_ptr<UIScreen> owningScreen() const;

  CreatorUIStore* store_;
  bool hasMeasure_ = false;
  std::optional<platform::view::Rect> sourceRect_;
  Picture baseImage_;
  std::optional<std::int64_t> canvasSurfaceId_;
  std::optional<std::string> svgMarkup_;
  std::optional<platform::view::Color> svgTint_;
  std::optional<platform::view::Size> svgIntrinsicSize_;
  platform::view::Size lastSVGRenderSize_;
  // Raised by every new source and every SVG rendering request.
  std::uint64_t generation_ = 0;
  Picture shown_;
  platform::view::ContentsGravity fit_ = platform::view::ContentsGravity::ResizeAspect;
  std::optional<platform::view::Color> contentTint_;
  std::set<std::int64_t> registeredSurfaces_;
};

// Installs NodeImage as the class of node type "image".
void registerImageNodeClass();

}  // namespace vantrel
