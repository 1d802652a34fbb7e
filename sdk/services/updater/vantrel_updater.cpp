/*
 * Manages downloaded replacements for the embedded script bundle, kept as update.js beside
 * update-state.json in storageDir. activeBundle uses the stored file only while three things hold:
 * the state's baseline is the embedded bundle's hash, its URL is the current endpoint and its hash
 * is the file's. Otherwise it deletes both files. checkForUpdate sends a conditional GET through
 * one shared libsoup session. A Check carries each request's inputs to onResponse, and storeBody
 * writes the body and then its state for the next activeBundle call.
 */
#include "services/updater/vantrel_updater.h"

#include "platform/print_line.h"
#include "services/network/body_download.h"
#include "services/resources/vantrel_resources.h"
#include "services/storage/atomic_file.h"
#include "services/updater/update_endpoint.h"
#include "services/updater/update_state.h"

#include "lazy/vantrel_lazy_soup.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Result = VantrelUpdater::UpdateResult;

constexpr const char* updateFile = "update.js";
constexpr const char* stateFile = "update-state.json";

std::optional<std::vector<uint8_t>> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A read error keeps partial bytes from being taken as the whole file; reaching the end alone is
  // not an error.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> utf8Text(const std::vector<uint8_t>& bytes) {
  const auto* data = reinterpret_cast<const char*>(bytes.data());
  if (!g_utf8_validate_len(data, bytes.size(), nullptr)) return std::nullopt;
  return std::string(data, bytes.size());
}

void clearUpdate() {
  // Both files go together, and removal failures are ignored: a missing file already means no
  // update.
  g_unlink((VantrelUpdater::storageDir() / updateFile).c_str());
  g_unlink((VantrelUpdater::storageDir() / stateFile).c_str());
}

// Validators come back from a file; one holding a line break must not reach a request.
bool isSafeHeaderValue(const std::string& value) {
  for (unsigned char c : value) {
    // Tab is allowed, but any other control byte, such as CR or LF, would break the header line.
    if (c < 0x20 && c != '\t') return false;
    if (c == 0x7F) return false;
  }
  return true;
}

SoupSession* updateSession() {
  // The session is built once on first use and kept for the process, with a 60-second I/O timeout.
  static SoupSession* session = [] {
    SoupSession* made = soup_session_new();
    soup_session_set_timeout(made, 60);
    return made;
  }();
  return session;
}

struct Check {
  std::string endpoint;
  std::string baseline;
  std::optional<UpdateState> previous;  // the state read at the start, when it still applies
  std::function<void(Result)> onDone;
  SoupMessage* message = nullptr;
};

Result storeBody(const Check& check, SoupMessage* message, const std::vector<uint8_t>& body) {
  const char* contentType = soup_message_headers_get_one(soup_message_get_response_headers(message), "Content-Type");
  const std::string type = contentType != nullptr ? contentType : "";
  // A body counts as script when it starts with "//" or its Content-Type mentions javascript. For
  // example, "text/javascript" passes and "text/html" does not.
  const bool startsWithComment = body.size() >= 2 && body[0] == '/' && body[1] == '/';
  if (!startsWithComment && type.find("javascript") == std::string::npos) {
    return Result::failed("not a JS bundle (" + type + ")");
  }
  const std::string hash = sha256Text(body);
  // The new body is compared with the last stored update, or with the embedded bundle when no
  // applicable state exists.
  const std::string previousHash = check.previous ? check.previous->hash : check.baseline;

  UpdateState state{check.endpoint, check.baseline, hash, std::nullopt, std::nullopt};
  SoupMessageHeaders* headers = soup_message_get_response_headers(message);
  if (const char* etag = soup_message_headers_get_one(headers, "ETag")) state.etag = etag;
  if (const char* modified = soup_message_headers_get_one(headers, "Last-Modified")) state.lastModified = modified;

  const fs::path dir = VantrelUpdater::storageDir();
  const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
  // The bundle is written before its state. If the state write then fails, the old state's hash no
  // longer matches update.js, or there is no state, so activeBundle still uses the embedded
  // bundle.
  if (auto failure = writeFileAtomically(dir / updateFile, bytes)) return Result::failed("store failed: " + *failure);
  if (auto failure = writeFileAtomically(dir / stateFile, state.toJson())) {
    return Result::failed("store failed: " + *failure);
  }
  // An unchanged body is still rewritten so its new validators are kept, but the result is
  // upToDate.
  if (hash == previousHash) return {Result::Kind::upToDate, {}};
  platform::printLine("Vantrel: bundle update stored (" + std::to_string(body.size()) +
                      " bytes) \xE2\x80\x94 active on next launch");
  return {Result::Kind::updated, {}};
}

// The body read whole, or why not (a transport error, or a body that stopped before its end).
void onResponse(Check& check, std::optional<std::vector<uint8_t>> body, const std::string& failure) {
  Result result{Result::Kind::failed, {}};
  if (!body) {
    result = Result::failed(failure);
  } else {
    const guint status = soup_message_get_status(check.message);
    // A 304 answers the validators sent from the stored state, so nothing changes on disk.
    if (status == 304) {
      result = {Result::Kind::upToDate, {}};
    } else if (status != 200 || body->empty()) {
      result = Result::failed("HTTP " + std::to_string(status));
    } else {
      result = storeBody(check, check.message, *body);
    }
  }
  g_object_unref(check.message);
  if (check.onDone) check.onDone(result);
}

}  // namespace

fs::path VantrelUpdater::storageDir() { return fs::path(g_get_user_data_dir()) / "Vantrel"; }

std::optional<std::string> VantrelUpdater::configuredURL() {
  std::string text;
  // A non-empty $VANTREL_UPDATE_URL wins over Info.json, and an empty one counts as unset.
  if (const char* forced = std::getenv("VANTREL_UPDATE_URL"); forced != nullptr && *forced != '\0') {
    text = forced;
  } else if (auto info = readBytes(VantrelResources::applicationFolder() / "Info.json")) {
    const nlohmann::json json = nlohmann::json::parse(info->begin(), info->end(), nullptr, false);
    // A malformed Info.json, or a missing or non-string key, gives nothing. With neither source,
    // the empty text also gives nothing.
    if (!json.is_object()) return std::nullopt;
    auto found = json.find(infoPlistKey);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    text = found->get<std::string>();
  }
  return absoluteUrl(text);
}

std::optional<fs::path> VantrelUpdater::embeddedBundleURL() {
  const fs::path file = VantrelResources::applicationFolder() / "app.js";
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::optional<std::string> VantrelUpdater::activeBundle(std::optional<fs::path> embeddedAt,
                                                        std::optional<std::string> source) {
  const std::optional<fs::path> embeddedFile = embeddedAt ? embeddedAt : embeddedBundleURL();
  if (!embeddedFile) return std::nullopt;
  const auto embeddedBytes = readBytes(*embeddedFile);
  if (!embeddedBytes) return std::nullopt;
  const auto embedded = utf8Text(*embeddedBytes);
  if (!embedded) return std::nullopt;

  const auto state = UpdateState::read(storageDir() / stateFile);
  if (!state) return embedded;
  // A different embedded bundle, such as after an application upgrade, makes any stored update
  // stale.
  if (state->baseline != sha256Text(*embeddedBytes)) {
    clearUpdate();
    return embedded;
  }
  const std::optional<std::string> endpoint = source ? absoluteUrl(*source) : configuredURL();
  if (!endpoint || state->url != *endpoint) {
    clearUpdate();
    return embedded;
  }
  const auto updateBytes = readBytes(storageDir() / updateFile);
  const auto update = updateBytes ? utf8Text(*updateBytes) : std::nullopt;
  // The stored file must be valid UTF-8 and hash to the recorded value; anything else is deleted.
  if (!update || sha256Text(*updateBytes) != state->hash) {
    clearUpdate();
    return embedded;
  }
  return update;
}

void VantrelUpdater::checkForUpdate(std::optional<std::string> url, std::optional<fs::path> embeddedAt,
                                    std::function<void(UpdateResult)> onDone) {
  // done captures onDone by reference, so it is only usable before onDone is moved into the Check.
  const auto done = [&onDone](Result result) {
    if (onDone) onDone(std::move(result));
  };
  const std::optional<std::string> endpoint = url ? absoluteUrl(*url) : configuredURL();
  // Without an endpoint the result is unconfigured, even when the embedded bundle is missing.
  if (!endpoint) return done({Result::Kind::unconfigured, {}});
  const std::optional<fs::path> embeddedFile = embeddedAt ? embeddedAt : embeddedBundleURL();
  const auto embeddedBytes = embeddedFile ? readBytes(*embeddedFile) : std::nullopt;
  if (!embeddedBytes) return done(Result::failed("no embedded bundle"));
  if (!isTrustedUpdateEndpoint(*endpoint)) {
    return done(Result::failed("update URL must use https (or http to a loopback address)"));
  }

  // libsoup is loaded on first use; without it the check fails like any other.
  if (std::string error; !vantrel_lazy_load(vantrel_lazy_soup_group, &error)) return done(Result::failed(error));

  auto check = std::make_unique<Check>();
  check->endpoint = *endpoint;
  check->baseline = sha256Text(*embeddedBytes);
  check->onDone = std::move(onDone);
  // soup_message_new returns null for a URI it cannot parse. onDone has already moved into the
  // Check, so it is taken back from there.
  check->message = soup_message_new("GET", endpoint->c_str());
  if (check->message == nullptr) {
    auto callback = std::move(check->onDone);
    if (callback) callback(Result::failed("Invalid URL"));
    return;
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(check->message);
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  auto state = UpdateState::read(storageDir() / stateFile);
  // Validators are sent only for a state stored from this endpoint over this embedded bundle;
  // otherwise a 304 would keep an update that activeBundle rejects.
  if (state && state->url == check->endpoint && state->baseline == check->baseline) {
    if (state->etag && isSafeHeaderValue(*state->etag)) {
      soup_message_headers_replace(headers, "If-None-Match", state->etag->c_str());
    }
    if (state->lastModified && isSafeHeaderValue(*state->lastModified)) {
      soup_message_headers_replace(headers, "If-Modified-Since", state->lastModified->c_str());
    }
    check->previous = std::move(state);
  }
  // The message is read out first because the argument that releases check may be evaluated before
  // the others.
  SoupMessage* message = check->message;
  // From here the Check lives in the callback, and onResponse runs with it once the body is read
  // or fails.
  downloadBody(updateSession(), message,
               [owned = std::shared_ptr<Check>(check.release())](std::optional<std::vector<uint8_t>> body,
                                                                 const std::string& failure) {
                 onResponse(*owned, std::move(body), failure);
               });
}

}  // namespace vantrel
