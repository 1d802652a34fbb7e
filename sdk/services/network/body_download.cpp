#include "services/network/body_download.h"

#include "services/network/cut_body.h"

#include <libsoup/soup.h>

#include <utility>

namespace vantrel {
namespace {

constexpr gsize kReadBlock = 256 * 1024;

class BodyDownload {
 public:
  BodyDownload(SoupSession* session, SoupMessage* message, BodyDone done)
      : session_(SOUP_SESSION(g_object_ref(session))), message_(SOUP_MESSAGE(g_object_ref(message))),
        done_(std::move(done)) {
    countBodyBytes(message_);
  }
  ~BodyDownload() {
    if (stream_ != nullptr) g_object_unref(stream_);
    g_object_unref(message_);
    g_object_unref(session_);
  }
  BodyDownload(const BodyDownload&) = delete;
  BodyDownload& operator=(const BodyDownload&) = delete;

  void send() { soup_session_send_async(session_, message_, G_PRIORITY_DEFAULT, nullptr, &BodyDownload::sent, this); }

 private:
  static void sent(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<BodyDownload*>(data);
    GError* error = nullptr;
    self->stream_ = soup_session_send_finish(self->session_, result, &error);
    if (self->stream_ == nullptr) return self->fail(error);
    self->readNext();
  }

  void readNext() {
    g_input_stream_read_bytes_async(stream_, kReadBlock, G_PRIORITY_DEFAULT, nullptr, &BodyDownload::read, this);
  }

  static void read(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<BodyDownload*>(data);
    GError* error = nullptr;
    GBytes* block = g_input_stream_read_bytes_finish(self->stream_, result, &error);
    if (block == nullptr) {
      if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT)) {
        g_error_free(error);
        return self->finish(std::nullopt, cutBodyText(self->message_, static_cast<int64_t>(self->body_.size())));
      }
      return self->fail(error);
    }
    gsize size = 0;
    const auto* bytes = static_cast<const uint8_t*>(g_bytes_get_data(block, &size));
    self->body_.insert(self->body_.end(), bytes, bytes + size);
    g_bytes_unref(block);
    if (size > 0) return self->readNext();
    // An end that came before the body's own end is a failure, not a shorter body.
    if (auto problem = cutBodyProblem(self->message_, self->stream_, static_cast<int64_t>(self->body_.size()))) {
      return self->finish(std::nullopt, *problem);
    }
    self->finish(std::move(self->body_), {});
  }

  void fail(GError* error) {
    const std::string message = error != nullptr ? error->message : "Unknown error";
    if (error != nullptr) g_error_free(error);
    finish(std::nullopt, message);
  }

  void finish(std::optional<std::vector<uint8_t>> body, const std::string& failure) {
    BodyDone done = std::move(done_);
    // The message outlives this object for the caller to read.
    SoupMessage* message = SOUP_MESSAGE(g_object_ref(message_));
    delete this;
    if (done) done(std::move(body), failure);
    g_object_unref(message);
  }

  SoupSession* session_;
  SoupMessage* message_;
  GInputStream* stream_ = nullptr;
  std::vector<uint8_t> body_;
  BodyDone done_;
};

}  // namespace

void downloadBody(SoupSession* session, SoupMessage* message, BodyDone done) {
  (new BodyDownload(session, message, std::move(done)))->send();
}

}  // namespace vantrel
