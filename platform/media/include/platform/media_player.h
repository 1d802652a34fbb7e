#pragma once
// A media player on GStreamer's playbin: plays one URI (file, http or https), pauses, seeks,
// reports time and duration, tells the main thread when it reaches the end or fails, and keeps
// the newest video frame as RGBA for whoever draws it.
//
// Every method runs on the main thread, and so do the callbacks. A player starts paused, at
// volume 1, prerolling so that its duration and first frame become known.

#include "platform/video_frames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// A listener's hold on a player's frame notices. Cancelling (or dropping) it stops the notices;
// it may outlive the player, and cancelling then does nothing.
class FrameSubscription {
 public:
  FrameSubscription() = default;
  ~FrameSubscription() { cancel(); }
  FrameSubscription(FrameSubscription&& other) noexcept;
  FrameSubscription& operator=(FrameSubscription&& other) noexcept;
  FrameSubscription(const FrameSubscription&) = delete;
  FrameSubscription& operator=(const FrameSubscription&) = delete;

  void cancel();
  // Whether it still listens to a live player.
  bool active() const;

  struct Listeners;  // a player's listener list

 private:
  friend class MediaPlayer;
  FrameSubscription(std::weak_ptr<Listeners> listeners, std::uint64_t id) : listeners_(std::move(listeners)), id_(id) {}
  std::weak_ptr<Listeners> listeners_;
  std::uint64_t id_ = 0;
};

class MediaPlayer {
 public:
  // Null when the URI is not valid or the pipeline cannot be built.
  static std::unique_ptr<MediaPlayer> open(const std::string& uri);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  void play();
  void pause();
  bool isPlaying() const;  // as last asked, until the end of the media pauses it

  // Seeks to `seconds` (accurate, not to the nearest key frame). Before the media has loaded
  // the seek waits and happens once it can.
  void seek(double seconds);
  double position() const;  // seconds; 0 before anything is known
  // Seconds; 0 while unknown and for live streams. Once known it stays, even while a state
  // change makes the pipeline unable to answer for a moment.
  double duration() const;

  // Volume as a linear factor, clamped to the sink's range [0, 10]; NaN is ignored.
  void setVolume(double volume);
  double volume() const;

  // Called on the main thread each time the media plays to its end (the player then pauses).
  void onEnd(std::function<void()> callback);
  // Called on the main thread when loading or playback fails, with the pipeline's message.
  void onError(std::function<void(const std::string& message)> callback);
  // `listener` is called on the main thread after a new video frame arrived (at most once per
  // main-loop turn), until the subscription is cancelled or the player goes. Any number of
  // listeners may watch one player; they are called in the order they subscribed, and a
  // listener may cancel any subscription or destroy the player.
  [[nodiscard]] FrameSubscription subscribeFrames(std::function<void()> listener);

  const VideoFrames& frames() const;

  struct State;

 private:
  explicit MediaPlayer(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace platform
