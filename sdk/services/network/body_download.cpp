/*
 * Runs one send-and-read cycle as a heap object that deletes itself: send() starts the request,
 * sent() hands the response stream to readBody, and finish() passes the result to the caller's
 * callback. A failed send goes through fail() into the same finish().
 */
#include "services/network/body_download.h"

#include "services/network/body_reader.h"
#include "services/network/cut_body.h"

#include <libsoup/soup.h>

#include <utility>

namespace vantrel {
namespace {

class BodyDownload {
 public:
  BodyDownload(SoupSession* session, SoupMessage* message, BodyDone done)
      : session_(SOUP_SESSION(g_object_ref(session))), message_(SOUP_MESSAGE(g_object_ref(message))),
        done_(std::move(done)) {
    // Byte counting is switched on before the message is sent, as readBody requires for judging a
    // body that stopped early.
    countBodyBytes(message_);
  }
  ~BodyDownload() {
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
    GInputStream* stream = soup_session_send_finish(self->session_, result, &error);
    // A failed send never reaches readBody; fail frees the GError and reports its message.
    if (stream == nullptr) return self->fail(error);
    readBody(self->message_, stream, {}, [self](std::optional<std::vector<uint8_t>> body, const std::string& failure) {
      self->finish(std::move(body), failure);
    });
    g_object_unref(stream);  // the reader keeps its own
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
    // done_ and an extra message reference are taken out first because deleting this frees both
    // members; the callback then runs with the message still alive.
    delete this;
    if (done) done(std::move(body), failure);
    g_object_unref(message);
  }

  SoupSession* session_;
  SoupMessage* message_;
  BodyDone done_;
};

}  // namespace

void downloadBody(SoupSession* session, SoupMessage* message, BodyDone done) {
  (new BodyDownload(session, message, std::move(done)))->send();
}

}  // namespace vantrel
