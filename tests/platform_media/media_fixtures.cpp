#include "media_fixtures.h"

#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace testing {

std::string makeMediaFile(const std::string& dir, const std::string& name, const std::string& pipeline) {
  const std::string path = dir + "/" + name;
  GError* error = nullptr;
  GstElement* writer = gst_parse_launch((pipeline + " ! filesink location=" + path).c_str(), &error);
  if (writer == nullptr) {
    ADD_FAILURE() << (error != nullptr ? error->message : "pipeline");
    if (error != nullptr) g_error_free(error);
    return {};
  }
  gst_element_set_state(writer, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(writer);
  GstMessage* done = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  EXPECT_TRUE(done != nullptr && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS) << name;
  if (done != nullptr) gst_message_unref(done);
  gst_object_unref(bus);
  gst_element_set_state(writer, GST_STATE_NULL);
  gst_object_unref(writer);
  return "file://" + path;
}

MediaFixtures::MediaFixtures() {
  setenv("VANTREL_AUDIO_SINK", "fake", 1);
  gst_init(nullptr, nullptr);
  gchar* made = g_dir_make_tmp("vantrel-media-XXXXXX", nullptr);
  folder = made;
  g_free(made);
  toneUri = makeMediaFile(folder, "tone.wav",
                      "audiotestsrc num-buffers=10 samplesperbuffer=2205 ! audio/x-raw,rate=44100,channels=1 ! wavenc");
  redVideoUri = makeMediaFile(folder, "red.avi",
                          "videotestsrc num-buffers=30 pattern=red ! video/x-raw,width=32,height=24,framerate=30/1 "
                          "! jpegenc ! avimux");
}

MediaFixtures::~MediaFixtures() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace testing
