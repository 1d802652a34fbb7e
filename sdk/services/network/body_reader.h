#pragma once
// Reads a response body to its end on the main loop, block by block, into memory (held as
// body_collector.h says): the bytes as the stream hands them out, decoded where the response was
// encoded. Each block is counted as it arrives: a body past the bound (body_bound.h) fails at
// once, without reading on; so do a body that stops before its end (cut_body.h) and a read error,
// each with its sentence.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _SoupMessage SoupMessage;
typedef struct _GInputStream GInputStream;

namespace vantrel {

// The bytes so far, after each block.
using BodyProgress = std::function<void(int64_t loaded)>;
// The whole body, or nothing with the reason.
using BodyResult = std::function<void(std::optional<std::vector<uint8_t>> body, const std::string& failure)>;

// `stream` is what the session gave for `message`, which was sent with countBodyBytes (cut_body.h).
// Both are kept until `done` is called, once, after this returns; `progress` may be empty.
void readBody(SoupMessage* message, GInputStream* stream, BodyProgress progress, BodyResult done);

}  // namespace vantrel
