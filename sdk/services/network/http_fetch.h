#pragma once
// HTTP and HTTPS requests for scripts on libsoup, run on the main loop. The whole body lands in
// the byte store; the caller learns its buffer id and the status.

#include "services/network/fetch_request.h"

#include <chrono>
#include <optional>
#include <string>

typedef struct _SoupSession SoupSession;

namespace vantrel {

// The rejection text a request for `url` gets before anything is sent ("Invalid URL" or
// "unsupported URL"), or nothing when the URL can be fetched. Lets a caller refuse a URL
// before reading the rest of a request.
std::optional<std::string> fetchUrlRejection(const std::string& url);

class HttpFetch {
 public:
  static constexpr std::chrono::seconds kDefaultTimeout{60};
  static constexpr std::chrono::milliseconds kProgressInterval{50};

  // `timeout` bounds each wait for the network (connecting, sending, each read).
  explicit HttpFetch(std::chrono::seconds timeout = kDefaultTimeout);
  ~HttpFetch();
  HttpFetch(const HttpFetch&) = delete;
  HttpFetch& operator=(const HttpFetch&) = delete;

  // The process's instance, made on first use (main thread).
  static HttpFetch& shared();

  // Main thread only. Only http and https URLs are fetched. Requests in flight keep what they
  // need alive, so they finish even if this object goes first. Without libsoup every request
  // is rejected with "cannot load libsoup-3.0.so.0: " and the loader's reason.
  void start(FetchRequest request, FetchCallbacks callbacks);

 private:
  // The session, made on the first request; the reason when libsoup cannot be loaded.
  std::optional<std::string> makeSession();

  std::chrono::seconds timeout_;
  SoupSession* session_ = nullptr;
};

}  // namespace vantrel
