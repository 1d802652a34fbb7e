#include "services/network/body_reader.h"

#include "services/network/body_bound.h"
#include "services/network/body_collector.h"
#include "services/network/content_decoders.h"
#include "services/network/cut_body.h"

#include <libsoup/soup.h>

#include <utility>

namespace vantrel {
namespace {

constexpr gsize kReadBlock = 256 * 1024;

// What the collector may reserve: the framed length of a body that is not decoded. An encoded
// body's length is what came over the wire, not what it decodes to.
std::optional<int64_t> reservableLength(SoupMessage* message, bool decoded) {
  if (decoded) return std::nullopt;
  return framedBodyLength(message);
}

class BodyReader {
 public:
  BodyReader(SoupMessage* message, GInputStream* stream, BodyProgress progress, BodyResult done)
      : message_(SOUP_MESSAGE(g_object_ref(message))), stream_(G_INPUT_STREAM(g_object_ref(stream))),
        progress_(std::move(progress)), done_(std::move(done)), decoded_(bodyIsDecoded(stream)),
        body_(reservableLength(message, decoded_)) {}
  ~BodyReader() {
    g_object_unref(stream_);
    g_object_unref(message_);
  }
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;

  void start() {
    if (std::optional<std::string> problem = declaredBodyBoundProblem(message_, decoded_)) {
      // Said from the main loop, as every other end: never during the caller's own call.
      failure_ = std::move(*problem);
      g_idle_add_full(G_PRIORITY_DEFAULT, &BodyReader::failLater, this, nullptr);
      return;
    }
    readNext();
  }

 private:
  void readNext() {
    g_input_stream_read_bytes_async(stream_, kReadBlock, G_PRIORITY_DEFAULT, nullptr, &BodyReader::read, this);
  }

  static gboolean failLater(gpointer data) {
    auto* self = static_cast<BodyReader*>(data);
    self->finish(std::nullopt, self->failure_);
    return G_SOURCE_REMOVE;
  }

  static void read(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<BodyReader*>(data);
    GError* error = nullptr;
    GBytes* block = g_input_stream_read_bytes_finish(self->stream_, result, &error);
    if (block == nullptr) {
      // The connection closed inside the body: said as the body's own shortfall.
      if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT)) {
        g_error_free(error);
        return self->finish(std::nullopt, cutBodyText(self->message_, self->body_.size()));
      }
      const std::string message = error != nullptr ? error->message : "Unknown error";
      if (error != nullptr) g_error_free(error);
      return self->finish(std::nullopt, message);
    }
    const gsize size = g_bytes_get_size(block);
    const bool kept = self->body_.append(block);
    g_bytes_unref(block);
    if (!kept) return self->finish(std::nullopt, bodyBoundText(self->message_, self->decoded_));
    if (size > 0) {
      if (self->progress_) self->progress_(self->body_.size());
      return self->readNext();
    }
    // An end that came before the body's own end is a failure, not a shorter body.
    if (std::optional<std::string> problem = cutBodyProblem(self->message_, self->stream_, self->body_.size())) {
      return self->finish(std::nullopt, *problem);
    }
    self->finish(self->body_.take(), {});
  }

  void finish(std::optional<std::vector<uint8_t>> body, const std::string& failure) {
    BodyResult done = std::move(done_);
    const std::string reason = failure;
    delete this;
    done(std::move(body), reason);
  }

  SoupMessage* message_;
  GInputStream* stream_;
  BodyProgress progress_;
  BodyResult done_;
  // Whether the stream decodes the body (Content-Encoding), looked at once before it is read.
  bool decoded_;
  BodyCollector body_;
  std::string failure_;
};

}  // namespace

void readBody(SoupMessage* message, GInputStream* stream, BodyProgress progress, BodyResult done) {
  (new BodyReader(message, stream, std::move(progress), std::move(done)))->start();
}

}  // namespace vantrel
