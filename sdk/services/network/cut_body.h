#pragma once
// Whether a response body stopped before its end. The network library lets a body end early
// where the server closed the connection: one shorter than its Content-Length when the
// connection was not to be kept (it allows that for servers that miscount), and a chunked body
// whose last, empty chunk never came. Both are failures, told as one sentence:
//   "connection closed after N of M bytes" (M the Content-Length, N the bytes that came for it)
//   "connection closed after N bytes of a chunked body, before its end"
// A body whose frame is whole but whose compressed stream (Content-Encoding) stops before its
// end fails too, as "<coding> compressed body ended early".

#include <cstdint>
#include <optional>
#include <string>

typedef struct _SoupMessage SoupMessage;
typedef struct _GInputStream GInputStream;

namespace vantrel {

// The Content-Length the response body is framed by; nothing for other framings and for
// responses that carry no body whatever their headers say.
std::optional<int64_t> framedBodyLength(SoupMessage* message);

// To be set on a message before it is sent: the byte counts the check below reads.
void countBodyBytes(SoupMessage* message);

// After `responseStream` (what the session gave for `message`) read to its end with
// `bodyBytes` bytes: why the body is incomplete, or nothing when it is whole.
std::optional<std::string> cutBodyProblem(SoupMessage* message, GInputStream* responseStream, int64_t bodyBytes);

// The sentence for a read that failed because the connection closed inside the body.
std::string cutBodyText(SoupMessage* message, int64_t bodyBytes);

}  // namespace vantrel
