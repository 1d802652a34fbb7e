#include "services/network/http_fetch.h"

#include "lazy/vantrel_lazy_soup.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/network/fetch_transfer.h"
#include "services/network/launch_rule.h"
#include "services/network/network_url.h"
#include "services/network/shown_url.h"
#include "services/network/user_agent.h"

#include <libsoup/soup.h>

#include <cassert>
#include <string_view>

namespace vantrel {
namespace {

void rejectLater(FetchCallbacks callbacks, std::string message) {
  platform::postToMain([callbacks = std::move(callbacks), message = std::move(message)] {
    if (callbacks.onReject) callbacks.onReject(message);
  });
}

void applyHeaders(SoupMessageHeaders* headers, const HeaderFields& fields) {
  for (const HeaderField& field : fields) {
    if (const auto refusal = headerRefusal(field)) {
      platform::printLine("[Fetch] Skipped header \"" + printableText(field.name) + "\": " + std::string(*refusal));
      continue;
    }
    if (field.value) {
      soup_message_headers_replace(headers, field.name.c_str(), field.value->c_str());
    } else {
      soup_message_headers_remove(headers, field.name.c_str());
    }
  }
  if (soup_message_headers_get_one(headers, "User-Agent") == nullptr) {
    soup_message_headers_replace(headers, "User-Agent", defaultUserAgent().c_str());
  }
}

// The body's bytes, for a transfer that may have to send them again (the caller's reference);
// null without a body.
GBytes* setBody(SoupMessage* message, const FetchRequest& request) {
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  if (const auto* text = std::get_if<std::string>(&request.body)) {
    GBytes* bytes = g_bytes_new(text->data(), text->size());
    // The script's Content-Type, if any, stays as it is.
    const char* type = soup_message_headers_get_one(headers, "Content-Type");
    const std::string keep = type != nullptr ? type : "";
    soup_message_set_request_body_from_bytes(message, type != nullptr ? keep.c_str() : nullptr, bytes);
    return bytes;
  }
  if (const auto* entries = std::get_if<std::vector<MultipartEntry>>(&request.body)) {
    const std::string boundary = newMultipartBoundary();
    auto* body = new std::vector<uint8_t>(buildMultipartBody(*entries, boundary));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::vector<uint8_t>*>(p); }, body);
    soup_message_set_request_body_from_bytes(message, multipartContentType(boundary).c_str(), bytes);
    return bytes;
  }
  return nullptr;
}

const char* rejectionText(UrlProblem problem) {
  return problem == UrlProblem::Invalid ? "Invalid URL" : "unsupported URL";
}

}  // namespace

std::optional<std::string> fetchUrlRejection(const std::string& url) {
  UrlProblem problem = UrlProblem::None;
  GUri* uri = parseNetworkUrl(url, {"http", "https"}, problem);
  if (uri == nullptr) return rejectionText(problem);
  g_uri_unref(uri);
  return std::nullopt;
}

HttpFetch::HttpFetch(std::chrono::seconds timeout) : timeout_(timeout) {}

HttpFetch::~HttpFetch() {
  if (session_ != nullptr) g_object_unref(session_);
}

std::optional<std::string> HttpFetch::makeSession() {
  if (session_ != nullptr) return std::nullopt;
  // libsoup loads on first use: without it requests fail, the process goes on.
  std::string error;
  if (!vantrel_lazy_load(vantrel_lazy_soup_group, &error)) return error;
  const auto seconds = static_cast<guint>(timeout_.count());
  // Six connections per host, so that a few long requests do not hold up the others.
  session_ = soup_session_new_with_options("timeout", seconds, "idle-timeout", seconds, "max-conns-per-host", 6,
                                           nullptr);
  return std::nullopt;
}

HttpFetch& HttpFetch::shared() {
  static auto* instance = new HttpFetch();  // lives for the process, like the requests it runs
  return *instance;
}

void HttpFetch::start(FetchRequest request, FetchCallbacks callbacks) {
  assert(platform::isMainThread());
  const int64_t startMicros = g_get_monotonic_time();
  // Only http and https are fetched for scripts: no file:, data: or other handlers.
  UrlProblem problem = UrlProblem::None;
  GUri* uri = parseNetworkUrl(request.url, {"http", "https"}, problem);
  if (uri == nullptr) {
    rejectLater(std::move(callbacks), rejectionText(problem));
    return;
  }
  if (request.forLaunch) {
    if (std::optional<std::string> refusal = launchRefusal(request.url)) {
      g_uri_unref(uri);
      rejectLater(std::move(callbacks), printableText(withoutPassword(request.url)) + " refused: " + *refusal + " (" + kLaunchRule + ")");
      return;
    }
  }
  // The method goes into the request line as given, so it must be a single token.
  if (!isValidHeaderName(request.method)) {
    g_uri_unref(uri);
    rejectLater(std::move(callbacks), "Invalid HTTP method");
    return;
  }
  if (std::optional<std::string> error = makeSession()) {
    g_uri_unref(uri);
    rejectLater(std::move(callbacks), std::move(*error));
    return;
  }
  SoupMessage* message = soup_message_new_from_uri(request.method.c_str(), uri);
  g_uri_unref(uri);
  applyHeaders(soup_message_get_request_headers(message), request.headers);
  GBytes* body = setBody(message, request);
  // Only redirects followed here send the body again.
  if (!request.forLaunch && body != nullptr) {
    g_bytes_unref(body);
    body = nullptr;
  }
  beginFetchTransfer(session_, message, std::move(request.url), startMicros, std::move(callbacks), request.forLaunch,
                     body);
}

}  // namespace vantrel
