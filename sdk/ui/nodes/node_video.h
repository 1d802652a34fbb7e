#pragma once
// The view of a script node of type "video": the newest frame of one media player, fitted into
// the view ("cover" fills and crops, "fill" stretches, anything else letterboxes over the node's
// own background), measured by the video's presentation size. It never drives the player.
//
// The player is chosen once, at creation, and kept by id: after the player is removed the node
// keeps its last frame and size. Frame notices are a subscription the node cancels when it goes.

#include "ui/nodes/node.h"
#include "ui/nodes/node_kinds.h"

#include "platform/media_player.h"
#include "platform/video_frames.h"
#include "platform/view/image.h"
#include "platform/view/layer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class CreatorUIStore;
class UIScreen;

class NodeVideo : public Node, public NodeVideoStyling {
 public:
  NodeVideo(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
            CreatorUIStore* store);

  // Starts watching the player named at creation and shows the frame it already holds. Called
  // once the node is owned.
  void watchPlayer();

  // NodeProtocol
  std::int64_t measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) override;
  void nodeWillBeForgotten() override;

  // NodeVideoStyling
  void setObjectFit(const std::string& fit) override;

  // Takes the player's newest frame when there is one newer than the shown one.
  void takeNewFrame();
  // Shows the newest frame of `frames` when it is newer than the shown one; false when not.
  bool showNewestFrame(const platform::VideoFrames& frames);

  std::optional<std::int64_t> playerId() const { return playerId_; }
  platform::view::ContentsGravity fit() const { return fit_; }
  // The frame size widened by its pixel aspect ratio; 0 x 0 before the first frame.
  platform::view::Size presentationSize() const { return presentationSize_; }
  std::uint64_t frameSequence() const { return frame_.sequence; }
  bool watchesPlayer() const { return subscription_.active(); }

 protected:
  void draw(cairo_t* cr) override;

 private:
  void copyFramePixels();
  std::shared_ptr<UIScreen> owningScreen() const;

  CreatorUIStore* store_;
  std::optional<std::int64_t> playerId_;
  platform::view::ContentsGravity fit_ = platform::view::ContentsGravity::ResizeAspect;
  platform::FrameSubscription subscription_;
  platform::VideoFrame frame_;
  platform::view::Image image_;
  platform::view::Size presentationSize_;
  bool hasMeasure_ = false;
};

// Installs NodeVideo as the class of node type "video".
void registerVideoNodeClass();

}  // namespace vantrel
