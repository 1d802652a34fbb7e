#include "services/network/cut_body.h"

#include "services/network/content_decoders.h"

#include <libsoup/soup.h>

#include <algorithm>

namespace vantrel {

std::optional<int64_t> framedBodyLength(SoupMessage* message) {
  const guint status = soup_message_get_status(message);
  if (SOUP_STATUS_IS_INFORMATIONAL(status) || status == SOUP_STATUS_NO_CONTENT || status == SOUP_STATUS_NOT_MODIFIED ||
      g_strcmp0(soup_message_get_method(message), "HEAD") == 0) {
    return std::nullopt;
  }
  SoupMessageHeaders* headers = soup_message_get_response_headers(message);
  if (soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
  return static_cast<int64_t>(soup_message_headers_get_content_length(headers));
}

namespace {

bool isChunked(SoupMessage* message) {
  return soup_message_headers_get_encoding(soup_message_get_response_headers(message)) == SOUP_ENCODING_CHUNKED;
}

// The bytes that came for the Content-Length: as they came over the wire, before any content
// decoding; a body that was not encoded counts at least the bytes read from it. Nothing where
// an encoded body's bytes were not counted.
std::optional<int64_t> bytesForLength(SoupMessage* message, int64_t bodyBytes) {
  SoupMessageMetrics* metrics = soup_message_get_metrics(message);
  const char* coding = soup_message_headers_get_one(soup_message_get_response_headers(message), "Content-Encoding");
  const bool plain = coding == nullptr || g_ascii_strcasecmp(coding, "identity") == 0;
  if (metrics == nullptr) return plain ? std::optional<int64_t>(bodyBytes) : std::nullopt;
  const auto wire = static_cast<int64_t>(soup_message_metrics_get_response_body_bytes_received(metrics));
  return plain ? std::max(wire, bodyBytes) : wire;
}

std::string lengthText(int64_t received, int64_t declared) {
  return "connection closed after " + std::to_string(received) + " of " + std::to_string(declared) + " bytes";
}

std::string chunkedText(int64_t received) {
  return "connection closed after " + std::to_string(received) + " bytes of a chunked body, before its end";
}

// Whether the chunk parser under `responseStream` read the body's last chunk. Its end of stream
// comes from that chunk, or from a connection that closed between two chunks; only in the second
// case does a further read go on down to the connection. That read is made with a cancelled
// cancellable, so it fails at once there and never waits or takes bytes. Unknown (true) where the
// parser cannot be found.
bool chunkedBodyEnded(GInputStream* responseStream) {
  const GType parserType = g_type_from_name("SoupBodyInputStream");
  GInputStream* stream = responseStream;
  while (stream != nullptr && (parserType == 0 || !G_TYPE_CHECK_INSTANCE_TYPE(stream, parserType)) &&
         G_IS_FILTER_INPUT_STREAM(stream)) {
    stream = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
  }
  if (stream == nullptr || parserType == 0 || !G_TYPE_CHECK_INSTANCE_TYPE(stream, parserType)) return true;
  GCancellable* cancelled = g_cancellable_new();
  g_cancellable_cancel(cancelled);
  char byte = 0;
  GError* error = nullptr;
  const gssize read = g_input_stream_read(stream, &byte, 1, cancelled, &error);
  g_object_unref(cancelled);
  // The connection was reached (cancelled there, or found closed): the parser had not ended.
  const bool reachedConnection = read < 0 && (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                                              g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED));
  if (error != nullptr) g_error_free(error);
  return !reachedConnection;
}

}  // namespace

void countBodyBytes(SoupMessage* message) { soup_message_add_flags(message, SOUP_MESSAGE_COLLECT_METRICS); }

std::optional<std::string> cutBodyProblem(SoupMessage* message, GInputStream* responseStream, int64_t bodyBytes) {
  if (const std::optional<int64_t> declared = framedBodyLength(message)) {
    const std::optional<int64_t> received = bytesForLength(message, bodyBytes);
    if (received && *received < *declared) return lengthText(*received, *declared);
  } else if (isChunked(message) && !chunkedBodyEnded(responseStream)) {
    return chunkedText(bodyBytes);
  }
  // A whole frame may still carry a compressed stream that stops before its end. A body of no
  // bytes at all is no stream that was cut: servers name an encoding on empty bodies too.
  SoupMessageMetrics* metrics = soup_message_get_metrics(message);
  const int64_t wire = metrics != nullptr
                           ? static_cast<int64_t>(soup_message_metrics_get_response_body_bytes_received(metrics))
                           : bodyBytes;
  if (wire > 0 && !decodersEnded(responseStream)) return contentCodingOf(message) + " compressed body ended early";
  return std::nullopt;
}

std::string cutBodyText(SoupMessage* message, int64_t bodyBytes) {
  if (const std::optional<int64_t> declared = framedBodyLength(message)) {
    return lengthText(bytesForLength(message, bodyBytes).value_or(bodyBytes), *declared);
  }
  if (isChunked(message)) return chunkedText(bodyBytes);
  return "connection closed after " + std::to_string(bodyBytes) + " bytes, before the body's end";
}

}  // namespace vantrel
