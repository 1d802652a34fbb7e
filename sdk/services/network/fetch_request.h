#pragma once
// One HTTP request as a script describes it, and where its outcome goes.

#include "services/network/header_fields.h"
#include "services/network/multipart_body.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

struct FetchRequest {
  std::string url;
  std::string method = "GET";
  // Applied in order; a field replaces an earlier one of the same name (letter case ignored).
  HeaderFields headers;
  // No body, a text body (its UTF-8 bytes), or multipart form entries.
  std::variant<std::monostate, std::string, std::vector<MultipartEntry>> body;
  // Code to run as a project: the URL and every redirect must pass the launch rule
  // (launch_rule.h); a redirect the rule refuses rejects the request, naming both URLs.
  bool forLaunch = false;
};

struct FetchProgress {
  int64_t loaded = 0;
  std::optional<int64_t> total;  // the response's Content-Length, when it parses
};

// Called on the main thread, always after the start call has returned. Exactly one of
// onComplete and onReject is called per request.
struct FetchCallbacks {
  // The buffer id of the whole body and the HTTP status (error statuses included). The buffer's
  // source (Buffers::source) is the URL the body came from, after redirects.
  std::function<void(int64_t bufferId, int64_t status)> onComplete;
  // A plain message: "Invalid URL", the transport error's description, or why the body was
  // refused (cut short, or larger than the bound: body_reader.h).
  std::function<void(const std::string& message)> onReject;
  // Set: a progress transfer, at most one event per 0.05 s while the body arrives, then one
  // final event with the whole size right before onComplete.
  std::function<void(const FetchProgress& progress)> onProgress;
};

}  // namespace vantrel
