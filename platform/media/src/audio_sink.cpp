/*
 * Tries autoaudiosink, moving it to READY and back to NULL to learn whether a device opens;
 * otherwise, or when VANTREL_AUDIO_SINK is "fake", it returns a fakesink, and null when neither
 * element can be made.
 */
#include "audio_sink.h"

#include <cstdlib>
#include <cstring>

namespace platform {

GstElement* makeAudioSink() {
  const char* forced = std::getenv("VANTREL_AUDIO_SINK");
  const bool wantFake = forced != nullptr && std::strcmp(forced, "fake") == 0;
  if (!wantFake) {
    GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (sink != nullptr) {
      // Probing the device now tells whether there is one.
      if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(sink, GST_STATE_NULL);
        return sink;
      }
      gst_element_set_state(sink, GST_STATE_NULL);
      gst_object_unref(sink);
    }
  }
  GstElement* fake = gst_element_factory_make("fakesink", nullptr);
  // With sync on, the fake sink consumes at clock speed, so playback still advances in real time.
  if (fake != nullptr) g_object_set(fake, "sync", TRUE, nullptr);
  return fake;
}

}  // namespace platform
