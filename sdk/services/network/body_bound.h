#pragma once
// How large a response body may be as it is handed over: the bytes of a body that was not
// encoded, and what an encoded one (Content-Encoding) decodes to, so that a few megabytes of gzip
// cannot become gigabytes in memory. Past the bound a download fails, said as one sentence:
//   "body larger than 256 MiB"
//   "<coding> compressed body larger than 256 MiB once decoded"

#include <cstdint>
#include <optional>
#include <string>

typedef struct _SoupMessage SoupMessage;

namespace vantrel {

// A body is held whole in memory, once, while it arrives; a picked file and a store file are
// bounded alike.
inline constexpr int64_t kMaxBodyBytes = int64_t{256} << 20;

// The sentence for a body of `message` that passed the bound; `decoded` when its stream decodes
// it (bodyIsDecoded, looked at once before the body is read).
std::string bodyBoundText(SoupMessage* message, bool decoded);

// Before the body is read: the sentence when its framed length (Content-Length, of a body that is
// not decoded) already passes the bound, so that none of it need come.
std::optional<std::string> declaredBodyBoundProblem(SoupMessage* message, bool decoded);

}  // namespace vantrel
