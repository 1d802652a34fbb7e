#pragma once
// A media player on GStreamer's playbin: plays one URI (file, http or https), pauses, seeks,
// reports time and duration, tells the main thread when it reaches the end or fails, and keeps
// the newest video frame as RGBA for whoever draws it.
//
// Every method runs on the main thread, and so do the callbacks. A player starts paused, at
// volume 1, prerolling so that its duration and first frame become known.

#include "platform/video_frames.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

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
  // Called on the main thread after a new video frame arrived (at most once per main-loop turn).
  void onFrame(std::function<void()> callback);

  const VideoFrames& frames() const;

  struct State;

 private:
  explicit MediaPlayer(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace platform
