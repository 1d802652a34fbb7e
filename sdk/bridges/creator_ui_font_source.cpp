/*
 * Resolves a font source text to the bytes of a face and reports them through a single function.
 * The source is tried as a byte-store buffer id, then an http or https URL, then a file URL inside
 * a resource folder; anything else answers with no bytes. Buffer and failure answers are posted to
 * the main loop, downloads answer from the fetch callbacks, and files are read on a detached
 * thread that posts its result.
 */
#include "bridges/creator_ui_font_source.h"

#include "platform/main_loop.h"
#include "services/buffers.h"
#include "services/network/http_fetch.h"
#include "services/resources/vantrel_resources.h"

#include <glib.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// "id:42" and "id:+42" give 42 and "id:-3" gives -3; "id:", "id:+" and "id:4x" give none.
std::optional<std::int64_t> bufferId(const std::string& source) {
  if (source.rfind("id:", 0) != 0) return std::nullopt;
  const char* begin = source.data() + 3;
  const char* end = source.data() + source.size();
  if (begin != end && *begin == '+') ++begin;
  std::int64_t id = 0;
  auto [rest, error] = std::from_chars(begin, end, id);
  if (error != std::errc() || rest != end || begin == end) return std::nullopt;
  return id;
}

// Both the scheme prefix and GLib's URI check must pass.
bool isHttpUrl(const std::string& source) {
  return (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0) &&
         g_uri_is_valid(source.c_str(), G_URI_FLAGS_NONE, nullptr);
}

// The file a file URL names, when it lies inside a resource folder (symbolic links resolved).
std::optional<fs::path> resourceFile(const std::string& source) {
  gchar* name = g_filename_from_uri(source.c_str(), nullptr, nullptr);
  if (!name) return std::nullopt;
  std::error_code error;
  // Resolving links and dot segments first stops a path from leaving a resource folder through
  // them.
  const fs::path file = fs::canonical(name, error);
  g_free(name);
  if (error || !fs::is_regular_file(file, error)) return std::nullopt;
  for (const fs::path& folder : VantrelResources::searchFolders()) {
    const fs::path root = fs::canonical(folder, error);
    if (error) continue;
    // Paths are compared component by component: root /res contains /res/a.ttf but not
    // /resource/a.ttf, and the file must lie below the root.
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd == root.end() && fileAt != file.end()) return file;
  }
  return std::nullopt;
}

FontBytes readFile(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  // The size is checked before reading, so an oversized file is never loaded.
  if (error || size > kMaxFontBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a read error fails here; reaching the end of the file is expected.
  if (in.bad()) return std::nullopt;
  return bytes;
}

void answerLater(std::function<void(FontBytes)> done, FontBytes bytes) {
  platform::postToMain([done = std::move(done), bytes = std::move(bytes)]() mutable { done(std::move(bytes)); });
}

}  // namespace

void loadFontSource(const std::string& source, std::function<void(FontBytes bytes)> done) {
  if (auto id = bufferId(source)) {
    answerLater(std::move(done), Buffers::get(*id));
    return;
  }
  if (isHttpUrl(source)) {
    auto shared = std::make_shared<std::function<void(FontBytes)>>(std::move(done));
    FetchCallbacks callbacks;
    callbacks.onComplete = [shared](std::int64_t body, std::int64_t status) {
      FontBytes bytes = Buffers::get(body);
      Buffers::remove(body);
      // A status such as 404 or 304, or a body over the limit, gives no bytes.
      if (status < 200 || status > 299 || (bytes && bytes->size() > kMaxFontBytes)) bytes.reset();
      (*shared)(std::move(bytes));
    };
    // Both callbacks share one `done`.
    callbacks.onReject = [shared](const std::string&) { (*shared)(std::nullopt); };
    FetchRequest request;
    request.url = source;
    HttpFetch::shared().start(std::move(request), std::move(callbacks));
    return;
  }
  if (source.rfind("file:", 0) == 0) {
    if (auto file = resourceFile(source)) {
      // The path and `done` are moved into the thread, which outlives this call.
      std::thread([file = *file, done = std::move(done)]() mutable { answerLater(std::move(done), readFile(file)); })
          .detach();
      return;
    }
  }
  // Also reached by a file URL outside every resource folder.
  answerLater(std::move(done), std::nullopt);
}

}  // namespace vantrel
