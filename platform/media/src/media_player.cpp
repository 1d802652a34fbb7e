/*
 * Runs a playbin per player, with its state in a shared State that the bus handler and posted
 * frame notices check through its weak self pointer, so they do nothing once the player is gone.
 * An appsink's streaming-thread callbacks store RGBA frames in VideoFrames and post a notice to
 * the main loop, at most one pending at a time. On the main thread, bus messages mark the pipeline
 * loaded at ASYNC_DONE, run a seek queued before then, pause at the end and report errors.
 */
#include "platform/media_player.h"

#include "audio_sink.h"
#include "platform/main_loop.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace platform {

// The frame listeners of one player, by subscription id. Held by the player; subscriptions
// only point at it, so they may outlive the player.
struct FrameSubscription::Listeners {
  // Ids only grow from nextId, so the map's order is subscription order; each listener sits behind
  // its own shared_ptr so it survives cancelling itself while it runs.
  std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> byId;
  std::uint64_t nextId = 1;

  // Calls every listener subscribed now, in order; one cancelled meanwhile is skipped.
  void notify() {
    // Ids are copied first because a listener may erase entries under an iterator; one subscribed
    // during notify is not in the copy and waits for the next notice.
    std::vector<std::uint64_t> ids;
    ids.reserve(byId.size());
    for (const auto& entry : byId) ids.push_back(entry.first);
    for (std::uint64_t id : ids) {
      auto found = byId.find(id);
      if (found == byId.end()) continue;
      std::shared_ptr<std::function<void()>> listener = found->second;  // may cancel itself
      (*listener)();
    }
  }
};

FrameSubscription::FrameSubscription(FrameSubscription&& other) noexcept
    : listeners_(std::move(other.listeners_)), id_(other.id_) {
  other.listeners_.reset();
  other.id_ = 0;
}

FrameSubscription& FrameSubscription::operator=(FrameSubscription&& other) noexcept {
  if (this != &other) {
    cancel();
    listeners_ = std::move(other.listeners_);
    id_ = other.id_;
    other.listeners_.reset();
    other.id_ = 0;
  }
  return *this;
}

void FrameSubscription::cancel() {
  // Once the player is gone and nothing else holds its list, lock fails and there is nothing to
  // erase.
  if (auto listeners = listeners_.lock()) listeners->byId.erase(id_);
  listeners_.reset();
  id_ = 0;
}

bool FrameSubscription::active() const {
  auto listeners = listeners_.lock();
  return listeners && listeners->byId.count(id_) != 0;
}

// Held by the player; notices hold it weakly, while the appsink callbacks and the bus watch get
// its raw address.
struct MediaPlayer::State {
  GstElement* pipeline = nullptr;  // playbin
  guint busWatch = 0;
  VideoFrames frames;
  std::weak_ptr<State> self;

  bool playing = false;
  bool loaded = false;  // prerolled once: seeks and queries work from here on
  // A seek asked for before loading, run at ASYNC_DONE; a later one replaces it.
  std::optional<double> pendingSeek;
  double volume = 1.0;
  double lastPosition = 0.0;
  double lastDuration = 0.0;  // queries fail now and then while the pipeline changes state
  // Set by the streaming thread when it posts a frame notice and cleared when that notice runs, so
  // frames arriving in between post nothing more.
  std::atomic<bool> frameNoticePending{false};

  std::function<void()> onEnd;
  std::function<void(const std::string&)> onError;
  std::shared_ptr<FrameSubscription::Listeners> frameListeners = std::make_shared<FrameSubscription::Listeners>();
};

namespace {

bool initialiseGStreamer() {
  // gst_init_check runs once per process; a failure is remembered and every later open returns
  // null.
  static const bool ready = [] {
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return ok;
  }();
  return ready;
}

GstClockTime toClockTime(double seconds) {
  // Negative seconds become 0; 1.5 seconds gives llround(1.5 × 1 000 000 000) = 1 500 000 000
  // nanoseconds.
  return static_cast<GstClockTime>(std::llround(std::max(seconds, 0.0) * static_cast<double>(GST_SECOND)));
}

void seekNow(MediaPlayer::State& state, double seconds) {
  // FLUSH drops data already queued so the new position shows at once; ACCURATE lands on the exact
  // time rather than a key frame.
  gst_element_seek_simple(state.pipeline, GST_FORMAT_TIME,
                          static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          static_cast<gint64>(toClockTime(seconds)));
  state.lastPosition = std::max(seconds, 0.0);
}

// Streaming thread: keep the sample's pixels and tell the main thread once per turn.
void keepSample(MediaPlayer::State& state, GstSample* sample) {
  if (sample == nullptr) return;
  GstVideoInfo info;
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (caps != nullptr && buffer != nullptr && gst_video_info_from_caps(&info, caps)) {
    GstVideoFrame frame;
    if (gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
      // Plane 0 with its own stride, since the caps ask for packed RGBA in one plane; the pixel
      // aspect ratio comes from the caps.
      state.frames.store(static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                         GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                         GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), GST_VIDEO_INFO_PAR_N(&info),
                         GST_VIDEO_INFO_PAR_D(&info));
      gst_video_frame_unmap(&frame);
    }
  }
  gst_sample_unref(sample);
  // exchange returns the old flag, so only the sample that turns it on posts: three frames
  // arriving before the main loop turns give one notice.
  if (!state.frameNoticePending.exchange(true)) {
    postToMain([weak = state.self] {
      auto locked = weak.lock();
      if (!locked) return;
      // Cleared before listeners run, so a frame stored while they run posts a fresh notice.
      locked->frameNoticePending = false;
      // Listeners may destroy the player: the list stays alive while they are called.
      std::shared_ptr<FrameSubscription::Listeners> listeners = locked->frameListeners;
      locked.reset();
      if (listeners) listeners->notify();
    });
  }
}

// Called with the first frame while paused, so a picture exists before play; keepSample unrefs the
// sample.
GstFlowReturn onPreroll(GstAppSink* sink, gpointer data) {
  keepSample(*static_cast<MediaPlayer::State*>(data), gst_app_sink_pull_preroll(sink));
  return GST_FLOW_OK;
}

GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
  keepSample(*static_cast<MediaPlayer::State*>(data), gst_app_sink_pull_sample(sink));
  return GST_FLOW_OK;
}

GstElement* makeVideoSink(MediaPlayer::State& state) {
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (sink == nullptr) return nullptr;
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
  // The RGBA caps make playbin convert; sync shows frames at their time; max-buffers 1 with drop
  // keeps only the newest sample rather than blocking.
  g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 1, "drop", TRUE, nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_preroll = onPreroll;
  callbacks.new_sample = onSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &state, nullptr);
  return sink;
}

// Main thread: the pipeline's messages.
gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto& state = *static_cast<MediaPlayer::State*>(data);
  // Callbacks may destroy the player: keep its state alive until this handler returns.
  std::shared_ptr<MediaPlayer::State> keep = state.self.lock();
  if (!keep) return G_SOURCE_CONTINUE;
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
      // Child elements send ASYNC_DONE too; only the pipeline's own marks the preroll done.
      if (GST_MESSAGE_SRC(message) == GST_OBJECT(state.pipeline)) {
        state.loaded = true;
        if (state.pendingSeek) {
          const double seconds = *state.pendingSeek;
          state.pendingSeek.reset();
          seekNow(state, seconds);
        }
      }
      break;
    case GST_MESSAGE_EOS:
      // At the end the player pauses there, like any player does.
      state.playing = false;
      gst_element_set_state(state.pipeline, GST_STATE_PAUSED);
      if (state.onEnd) state.onEnd();
      break;
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      const std::string text = error != nullptr ? error->message : "unknown error";
      if (error != nullptr) g_error_free(error);
      state.playing = false;
      if (state.onError) state.onError(text);
      break;
    }
    default:
      break;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::unique_ptr<MediaPlayer> MediaPlayer::open(const std::string& uri) {
  if (!initialiseGStreamer() || !gst_uri_is_valid(uri.c_str())) return nullptr;
  auto state = std::make_shared<State>();
  state->self = state;
  state->pipeline = gst_element_factory_make("playbin", nullptr);
  if (state->pipeline == nullptr) return nullptr;
  // playbin is created floating; ref_sink makes this reference owned, which the destructor's unref
  // releases.
  gst_object_ref_sink(state->pipeline);
  GstElement* videoSink = makeVideoSink(*state);
  GstElement* audioSink = makeAudioSink();
  g_object_set(state->pipeline, "uri", uri.c_str(), nullptr);
  if (videoSink != nullptr) g_object_set(state->pipeline, "video-sink", videoSink, nullptr);
  if (audioSink != nullptr) g_object_set(state->pipeline, "audio-sink", audioSink, nullptr);

  GstBus* bus = gst_element_get_bus(state->pipeline);
  // The watch runs on the default main context with the raw State address; the destructor removes
  // it.
  state->busWatch = gst_bus_add_watch(bus, onBusMessage, state.get());
  gst_object_unref(bus);

  gst_element_set_state(state->pipeline, GST_STATE_PAUSED);  // preroll: duration, first frame
  return std::unique_ptr<MediaPlayer>(new MediaPlayer(std::move(state)));
}

MediaPlayer::MediaPlayer(std::shared_ptr<State> state) : state_(std::move(state)) {}

MediaPlayer::~MediaPlayer() {
  // Stopping the pipeline joins its streaming threads, so no callback runs after this.
  gst_element_set_state(state_->pipeline, GST_STATE_NULL);
  if (state_->busWatch != 0) g_source_remove(state_->busWatch);
  gst_object_unref(state_->pipeline);
  state_->onEnd = nullptr;
  state_->onError = nullptr;
  // A notify already running keeps the list alive; emptying it makes the ids still in its copy be
  // skipped.
  state_->frameListeners->byId.clear();
  state_->frameListeners.reset();
  state_->frames.clear();
}

void MediaPlayer::play() {
  state_->playing = true;
  gst_element_set_state(state_->pipeline, GST_STATE_PLAYING);
}

void MediaPlayer::pause() {
  state_->playing = false;
  gst_element_set_state(state_->pipeline, GST_STATE_PAUSED);
}

bool MediaPlayer::isPlaying() const { return state_->playing; }

void MediaPlayer::seek(double seconds) {
  if (!std::isfinite(seconds)) return;
  if (!state_->loaded) {
    // Before loading, the seek is queued and its target, or 0 for a negative one, is reported at
    // once.
    state_->pendingSeek = seconds;
    state_->lastPosition = std::max(seconds, 0.0);
    return;
  }
  seekNow(*state_, seconds);
}

double MediaPlayer::position() const {
  gint64 nanoseconds = 0;
  // No query while a seek waits, so the target stays the answer: seek(30) before loading reads 30
  // until the queued seek runs.
  if (state_->loaded && !state_->pendingSeek &&
      gst_element_query_position(state_->pipeline, GST_FORMAT_TIME, &nanoseconds) && nanoseconds >= 0) {
    state_->lastPosition = static_cast<double>(nanoseconds) / static_cast<double>(GST_SECOND);
  }
  return state_->lastPosition;
}

double MediaPlayer::duration() const {
  gint64 nanoseconds = 0;
  // A failed query or an unknown duration keeps lastDuration; 90 000 000 000 nanoseconds gives 90.
  if (gst_element_query_duration(state_->pipeline, GST_FORMAT_TIME, &nanoseconds) && nanoseconds > 0 &&
      static_cast<GstClockTime>(nanoseconds) != GST_CLOCK_TIME_NONE) {
    state_->lastDuration = static_cast<double>(nanoseconds) / static_cast<double>(GST_SECOND);
  }
  return state_->lastDuration;
}

void MediaPlayer::setVolume(double volume) {
  if (std::isnan(volume)) return;
  // For example -1 becomes 0 and 12 becomes 10; volume() returns the clamped value.
  state_->volume = std::clamp(volume, 0.0, 10.0);
  g_object_set(state_->pipeline, "volume", state_->volume, nullptr);
}

double MediaPlayer::volume() const { return state_->volume; }

void MediaPlayer::onEnd(std::function<void()> callback) { state_->onEnd = std::move(callback); }
void MediaPlayer::onError(std::function<void(const std::string&)> callback) { state_->onError = std::move(callback); }
FrameSubscription MediaPlayer::subscribeFrames(std::function<void()> listener) {
  FrameSubscription::Listeners& listeners = *state_->frameListeners;
  const std::uint64_t id = listeners.nextId++;
  listeners.byId.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
  return FrameSubscription(state_->frameListeners, id);
}

const VideoFrames& MediaPlayer::frames() const { return state_->frames; }

}  // namespace platform
