#pragma once
// A download of one whole response body, for native callers that want the bytes rather than a
// buffer of the byte store: sends the message and reads its body to the end, on the main loop.
// A body that stops before its end or passes the bound is a failure (body_reader.h), as every
// transport error is.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;

namespace vantrel {

// `done` gets the body (empty for none), or nothing with the reason; once, after this returns.
// The message is kept until then and its response headers and status can be read in `done`.
using BodyDone = std::function<void(std::optional<std::vector<uint8_t>> body, const std::string& failure)>;
void downloadBody(SoupSession* session, SoupMessage* message, BodyDone done);

}  // namespace vantrel
