/*
 * Runs one HTTP request to its end on the main loop. A heap object made by beginFetchTransfer
 * sends the message, and its async callbacks pass control from sent, through closed or the body
 * reader, to finish or failWith, which delete the object. For a launch transfer the library's own
 * redirect following is switched off. Each followed 3xx response is then checked against the
 * launch rule, rewritten on the same message and sent again once its stream is closed. Progress is
 * throttled by monotonic time, and the last event and the completion come from copies taken before
 * the object is deleted.
 */
#include "services/network/fetch_transfer.h"

#include "platform/print_line.h"
#include "services/buffers.h"
#include "services/network/body_reader.h"
#include "services/network/content_length.h"
#include "services/network/cut_body.h"
#include "services/network/header_fields.h"
#include "services/network/http_fetch.h"
#include "services/network/launch_rule.h"
#include "services/network/shown_url.h"

#include <libsoup/soup.h>

#include <charconv>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

// As many as the network library follows by itself.
constexpr int kMaxRedirects = 20;

// Copies GLib's newly allocated text into a std::string and frees it; a null result gives "". The
// default keeps every part, so texts can be compared; G_URI_HIDE_PASSWORD is for messages.
std::string uriText(GUri* uri, GUriHideFlags hide = G_URI_HIDE_NONE) {
  gchar* text = g_uri_to_string_partial(uri, hide);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// Other 3xx statuses, such as 300 or 304, are handed to the script as the response.
bool isFollowedRedirect(int64_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(GUri* a, GUri* b) {
  return std::strcmp(g_uri_get_scheme(a), g_uri_get_scheme(b)) == 0 &&
         g_ascii_strcasecmp(g_uri_get_host(a), g_uri_get_host(b)) == 0 && g_uri_get_port(a) == g_uri_get_port(b);
}

// Holds references to the session, the message, the request body and, once sent, the response
// stream. It deletes itself in finish or failWith, so no member may be touched after either is
// called.
class FetchTransfer {
 public:
  // requestedUri_ is taken before any redirect, so that sourceUrl can tell whether the message
  // still points at its first URI.
  FetchTransfer(SoupSession* session, SoupMessage* message, std::string url, int64_t startMicros,
                FetchCallbacks callbacks, bool forLaunch, GBytes* body)
      : session_(SOUP_SESSION(g_object_ref(session))),
        message_(message),
        requestBody_(body),
        url_(std::move(url)),
        requestedUri_(uriText(soup_message_get_uri(message))),
        startMicros_(startMicros),
        callbacks_(std::move(callbacks)),
        forLaunch_(forLaunch) {
    // Code to run follows only the redirects the launch rule allows, so they are followed here.
    if (forLaunch_) soup_message_add_flags(message_, SOUP_MESSAGE_NO_REDIRECT);
    countBodyBytes(message_);
  }

  // Runs from finish or failWith; stream_ is already null when closed has run, and requestBody_ is
  // null when there was no body or it was dropped.
  ~FetchTransfer() {
    if (stream_ != nullptr) g_object_unref(stream_);
    if (requestBody_ != nullptr) g_bytes_unref(requestBody_);
    g_object_unref(message_);
    g_object_unref(session_);
  }

  // Called again for each followed redirect; `this` stays valid as callback data because the
  // object deletes itself only when it settles.
  void send() { soup_session_send_async(session_, message_, G_PRIORITY_DEFAULT, nullptr, &FetchTransfer::sent, this); }

 private:
  // The response headers have arrived. A null stream rejects with the library's error. A launch
  // transfer's redirect is followed instead of read, and anything else has its body read with
  // progress until it completes or is refused.
  static void sent(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<FetchTransfer*>(data);
    GError* error = nullptr;
    self->stream_ = soup_session_send_finish(self->session_, result, &error);
    if (self->stream_ == nullptr) {
      self->fail(error);
      return;
    }
    self->status_ = soup_message_get_status(self->message_);
    // A true result means followRedirect has taken over: it closes the stream and then either
    // sends again or rejects.
    if (self->forLaunch_ && self->followRedirect()) return;
    SoupMessageHeaders* headers = soup_message_get_response_headers(self->message_);
    if (const char* length = soup_message_headers_get_one(headers, "Content-Length")) {
      // total_ stays empty when the header does not parse, so progress events then carry no total.
      self->total_ = parseContentLength(length);
    }
    readBody(
        self->message_, self->stream_, [self](int64_t loaded) { self->maybeReportProgress(loaded); },
        [self](std::optional<std::vector<uint8_t>> body, const std::string& failure) {
          if (body) {
            self->finish(std::move(*body));
          } else {
            self->failWith(failure);
          }
        });
  }

  // The URL the response came from: the script's text until a redirect was followed.
  std::string sourceUrl() const {
    const std::string now = uriText(soup_message_get_uri(message_));
    // Both texts keep every part. While the URI is unchanged, the script's own spelling is
    // returned; after a redirect, the new URI's text.
    return now == requestedUri_ ? url_ : now;
  }

  // A redirect of a transfer under the launch rule: checked, then followed on the same message
  // as the network library would, or refused. True when the response was such a redirect.
  bool followRedirect() {
    if (!isFollowedRedirect(status_)) return false;
    const char* location = soup_message_headers_get_one(soup_message_get_response_headers(message_), "Location");
    if (location == nullptr) return false;  // nowhere to go: the response is the answer
    GUri* current = soup_message_get_uri(message_);
    const std::string from = uriText(current, G_URI_HIDE_PASSWORD);
    GUri* next = g_uri_parse_relative(current, location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
    if (next == nullptr) {
      // The values are captured before the lambda runs because failWith deletes the object. The
      // raw header goes through printableText, since it can hold control characters.
      closeStreamThen([from, to = printableText(location)](FetchTransfer& self) {
        self.failWith("redirect from " + from + " to " + to + " refused: not a valid URL");
      });
      return true;
    }
    // Only the password is hidden for the message. The full text goes to the rule, which refuses
    // any user info.
    const std::string to = uriText(next, G_URI_HIDE_PASSWORD);
    if (std::optional<std::string> refusal = launchRefusal(uriText(next))) {
      g_uri_unref(next);
      closeStreamThen([message = "redirect from " + from + " to " + to + " refused: " + *refusal + " (" +
                                 kLaunchRule + ")"](FetchTransfer& self) { self.failWith(message); });
      return true;
    }
    // Counted after the rule's checks: redirects 1 to 20 are followed, and the 21st is refused.
    if (++redirects_ > kMaxRedirects) {
      g_uri_unref(next);
      closeStreamThen([](FetchTransfer& self) { self.failWith("Too many redirects"); });
      return true;
    }
    // 303, and 301 or 302 after a POST, continue as GET without the body.
    const std::string method = soup_message_get_method(message_);
    // For example, a POST answered by 302 goes on as GET without its body; a PUT answered by 302
    // keeps PUT and its body; a HEAD answered by 303 stays HEAD.
    if ((status_ == 303 && method != "HEAD") || ((status_ == 301 || status_ == 302) && method == "POST")) {
      soup_message_set_method(message_, "GET");
      soup_message_set_request_body(message_, nullptr, nullptr, 0);
      // A GET has no body, on this hop and every later one (a 307 after it keeps the GET).
      if (requestBody_ != nullptr) g_bytes_unref(std::exchange(requestBody_, nullptr));
    } else if (requestBody_ != nullptr) {
      // The body went with the first request; it goes again, as it was.
      SoupMessageHeaders* headers = soup_message_get_request_headers(message_);
      const char* type = soup_message_headers_get_one(headers, "Content-Type");
      // The header's text is copied because the pointer points into the headers that the next call
      // may rewrite.
      const std::string keep = type != nullptr ? type : "";
      soup_message_set_request_body_from_bytes(message_, type != nullptr ? keep.c_str() : nullptr, requestBody_);
    }
    // Credentials meant for one origin do not travel to another.
    if (!sameOrigin(current, next)) {
      soup_message_headers_remove(soup_message_get_request_headers(message_), "Authorization");
    }
    // From here the message's URI differs from requestedUri_, which makes sourceUrl report the new
    // URL.
    soup_message_set_uri(message_, next);
    g_uri_unref(next);
    // The message is sent again, with its new URI, method and body, only after the redirect's
    // stream is closed.
    closeStreamThen([](FetchTransfer& self) {
      self.status_ = 0;
      self.send();
    });
    return true;
  }

  // The redirect's own body is not wanted: its stream is closed without blocking first.
  void closeStreamThen(std::function<void(FetchTransfer&)> next) {
    // Only one step waits at a time; afterClose_ holds it until closed runs.
    afterClose_ = std::move(next);
    g_input_stream_close_async(stream_, G_PRIORITY_DEFAULT, nullptr, &FetchTransfer::closed, this);
  }

  // A close error is ignored, since the stream is dropped either way.
  static void closed(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<FetchTransfer*>(data);
    g_input_stream_close_finish(self->stream_, result, nullptr);
    g_object_unref(self->stream_);
    self->stream_ = nullptr;
    // The step is moved out first because it may call failWith, which deletes the object and
    // afterClose_ with it.
    std::function<void(FetchTransfer&)> next = std::move(self->afterClose_);
    next(*self);
  }

  // lastProgressMicros_ starts at 0, so the first block reports at once. With the 50 ms interval,
  // a block arriving 30 ms after the last report is skipped.
  void maybeReportProgress(int64_t loaded) {
    if (!callbacks_.onProgress) return;
    const int64_t now = g_get_monotonic_time();
    // Converted to microseconds, the unit of g_get_monotonic_time.
    const int64_t interval = std::chrono::microseconds(HttpFetch::kProgressInterval).count();
    if (now - lastProgressMicros_ < interval) return;
    lastProgressMicros_ = now;
    callbacks_.onProgress(FetchProgress{loaded, total_});
  }

  // Logs the elapsed time and stores the body as a buffer named after its final URL. It copies out
  // the callbacks, status and total, because members cannot be read once the object is deleted.
  void finish(std::vector<uint8_t> body) {
    const double seconds = static_cast<double>(g_get_monotonic_time() - startMicros_) / 1e6;
    platform::printLine(fetchTimeLine(url_, seconds));
    const int64_t size = static_cast<int64_t>(body.size());
    const int64_t id = Buffers::adopt(std::move(body));
    Buffers::setSource(id, sourceUrl());
    FetchCallbacks callbacks = std::move(callbacks_);
    const int64_t status = status_;
    const std::optional<int64_t> total = total_;
    delete this;
    // The final progress event and the completion come in the same turn.
    if (callbacks.onProgress) callbacks.onProgress(FetchProgress{size, total});
    if (callbacks.onComplete) callbacks.onComplete(id, status);
  }

  void fail(GError* error) {
    // A null error gets a fixed message; the GError from send_finish is freed here.
    const std::string message = error != nullptr ? error->message : "Unknown error";
    if (error != nullptr) g_error_free(error);
    failWith(message);
  }

  // The callbacks are moved out before the delete, so onReject runs after the object is gone.
  void failWith(const std::string& message) {
    FetchCallbacks callbacks = std::move(callbacks_);
    delete this;
    if (callbacks.onReject) callbacks.onReject(message);
  }

  SoupSession* session_;
  SoupMessage* message_;
  // Sent again with each followed redirect; null without a body, or after a switch to GET.
  GBytes* requestBody_;
  GInputStream* stream_ = nullptr;
  std::string url_;
  std::string requestedUri_;  // the message's first URI, as text
  int64_t startMicros_;
  FetchCallbacks callbacks_;
  bool forLaunch_ = false;
  // Redirects followed so far, compared with kMaxRedirects.
  int redirects_ = 0;
  std::function<void(FetchTransfer&)> afterClose_;
  std::optional<int64_t> total_;
  int64_t status_ = 0;
  int64_t lastProgressMicros_ = 0;
};

}  // namespace

std::string fetchTimeLine(const std::string& url, double seconds) {
  char number[64];
  // to_chars ignores the locale, so 12.345 s prints as "12.3" everywhere; if formatting fails,
  // "0.0" is printed.
  const auto [end, error] = std::to_chars(number, number + sizeof(number), seconds, std::chars_format::fixed, 1);
  const std::string time = error == std::errc() ? std::string(number, end) : std::string("0.0");
  return "[Fetch] " + printableText(withoutPassword(url)) + " time: " + time + "s";
}

// Nothing keeps the pointer: the object is reached only through its own callbacks and deletes
// itself when it settles.
void beginFetchTransfer(SoupSession* session, SoupMessage* message, std::string url, int64_t startMicros,
                        FetchCallbacks callbacks, bool forLaunch, GBytes* body) {
  (new FetchTransfer(session, message, std::move(url), startMicros, std::move(callbacks), forLaunch, body))->send();
}

}  // namespace vantrel
