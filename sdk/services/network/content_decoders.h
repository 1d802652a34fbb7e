#pragma once
// The content decoders (Content-Encoding: gzip, deflate, br) the network library put between a
// response body and the stream it hands out, found by walking that stream's filter chain.

#include <string>

typedef struct _SoupMessage SoupMessage;
typedef struct _GInputStream GInputStream;

namespace vantrel {

// Whether a decoder under `responseStream` still turns what comes into the body: false for a body
// that was not encoded, and for one the library found not to be encoded after all.
bool bodyIsDecoded(GInputStream* responseStream);

// Whether every decoder under `responseStream` reached the end of its compressed stream. Meant
// for a stream read to its end: the library ends a decoded body quietly where the compressed
// stream stopped early.
bool decodersEnded(GInputStream* responseStream);

// The response's Content-Encoding as listed ("gzip", "br", "gzip, br"), or "encoded".
std::string contentCodingOf(SoupMessage* message);

}  // namespace vantrel
