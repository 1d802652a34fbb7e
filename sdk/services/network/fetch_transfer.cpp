#include "services/network/fetch_transfer.h"

#include "platform/print_line.h"
#include "services/buffers.h"
#include "services/network/body_collector.h"
#include "services/network/content_length.h"
#include "services/network/header_fields.h"
#include "services/network/http_fetch.h"

#include <libsoup/soup.h>

#include <charconv>
#include <vector>

namespace vantrel {
namespace {

constexpr gsize kReadBlock = 256 * 1024;

class FetchTransfer {
 public:
  FetchTransfer(SoupSession* session, SoupMessage* message, std::string url, int64_t startMicros,
                FetchCallbacks callbacks)
      : session_(SOUP_SESSION(g_object_ref(session))),
        message_(message),
        url_(std::move(url)),
        startMicros_(startMicros),
        callbacks_(std::move(callbacks)) {}

  ~FetchTransfer() {
    if (stream_ != nullptr) g_object_unref(stream_);
    g_object_unref(message_);
    g_object_unref(session_);
  }

  void send() { soup_session_send_async(session_, message_, G_PRIORITY_DEFAULT, nullptr, &FetchTransfer::sent, this); }

 private:
  static void sent(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<FetchTransfer*>(data);
    GError* error = nullptr;
    self->stream_ = soup_session_send_finish(self->session_, result, &error);
    if (self->stream_ == nullptr) {
      self->fail(error);
      return;
    }
    self->status_ = soup_message_get_status(self->message_);
    SoupMessageHeaders* headers = soup_message_get_response_headers(self->message_);
    if (const char* length = soup_message_headers_get_one(headers, "Content-Length")) {
      self->total_ = parseContentLength(length);
    }
    self->body_.emplace(self->total_);
    self->readNext();
  }

  void readNext() {
    g_input_stream_read_bytes_async(stream_, kReadBlock, G_PRIORITY_DEFAULT, nullptr, &FetchTransfer::read, this);
  }

  static void read(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<FetchTransfer*>(data);
    GError* error = nullptr;
    GBytes* block = g_input_stream_read_bytes_finish(self->stream_, result, &error);
    if (block == nullptr) {
      self->fail(error);
      return;
    }
    const gsize size = g_bytes_get_size(block);
    if (size == 0) {
      g_bytes_unref(block);
      self->finish();
      return;
    }
    self->body_->append(block);
    g_bytes_unref(block);
    self->loaded_ += static_cast<int64_t>(size);
    self->maybeReportProgress();
    self->readNext();
  }

  void maybeReportProgress() {
    if (!callbacks_.onProgress) return;
    const int64_t now = g_get_monotonic_time();
    const int64_t interval = std::chrono::microseconds(HttpFetch::kProgressInterval).count();
    if (now - lastProgressMicros_ < interval) return;
    lastProgressMicros_ = now;
    callbacks_.onProgress(FetchProgress{loaded_, total_});
  }

  void finish() {
    std::vector<uint8_t> body = body_->take();
    const double seconds = static_cast<double>(g_get_monotonic_time() - startMicros_) / 1e6;
    platform::printLine(fetchTimeLine(url_, seconds));
    const int64_t size = static_cast<int64_t>(body.size());
    const int64_t id = Buffers::adopt(std::move(body));
    Buffers::setSource(id, url_);
    FetchCallbacks callbacks = std::move(callbacks_);
    const int64_t status = status_;
    const std::optional<int64_t> total = total_;
    delete this;
    // The final progress event and the completion come in the same turn.
    if (callbacks.onProgress) callbacks.onProgress(FetchProgress{size, total});
    if (callbacks.onComplete) callbacks.onComplete(id, status);
  }

  void fail(GError* error) {
    const std::string message = error != nullptr ? error->message : "Unknown error";
    if (error != nullptr) g_error_free(error);
    FetchCallbacks callbacks = std::move(callbacks_);
    delete this;
    if (callbacks.onReject) callbacks.onReject(message);
  }

  SoupSession* session_;
  SoupMessage* message_;
  GInputStream* stream_ = nullptr;
  std::string url_;
  int64_t startMicros_;
  FetchCallbacks callbacks_;
  std::optional<BodyCollector> body_;
  int64_t loaded_ = 0;
  std::optional<int64_t> total_;
  int64_t status_ = 0;
  int64_t lastProgressMicros_ = 0;
};

}  // namespace

std::string fetchTimeLine(const std::string& url, double seconds) {
  char number[64];
  const auto [end, error] = std::to_chars(number, number + sizeof(number), seconds, std::chars_format::fixed, 1);
  const std::string time = error == std::errc() ? std::string(number, end) : std::string("0.0");
  return "[Fetch] " + printableText(url) + " time: " + time + "s";
}

void beginFetchTransfer(SoupSession* session, SoupMessage* message, std::string url, int64_t startMicros,
                        FetchCallbacks callbacks) {
  (new FetchTransfer(session, message, std::move(url), startMicros, std::move(callbacks)))->send();
}

}  // namespace vantrel
