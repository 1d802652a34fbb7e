#pragma once
// One request on the wire: sends it, collects the body block by block, reports progress and
// stores the body in the byte store when it is complete. Owns itself until it has settled.

#include "services/network/fetch_request.h"

#include <cstdint>
#include <string>

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;
typedef struct _GBytes GBytes;

namespace vantrel {

// Takes over `message` and `body` (the request body's bytes, or null); `startMicros` is the
// monotonic time the request was built. With `forLaunch`, redirects are followed only to URLs
// the launch rule allows.
void beginFetchTransfer(SoupSession* session, SoupMessage* message, std::string url, int64_t startMicros,
                        FetchCallbacks callbacks, bool forLaunch = false, GBytes* body = nullptr);

// "[Fetch] <url> time: <seconds with one decimal>s", in the C locale whatever the user's.
std::string fetchTimeLine(const std::string& url, double seconds);

}  // namespace vantrel
