/*
 * Keeps per-view background state keyed by the view's address: a weak reference that tells a live
 * view from a later one at the same address, the chosen gravity and a generation counter. Setting
 * a source bumps the generation, then does one of three things: it clears the picture, decodes
 * bytes from the buffer store at once, or starts an HTTP fetch. A fetched reply is decoded on a
 * detached thread and painted on the main thread. Each asynchronous step rechecks that the view
 * still lives and that the generation is unchanged, so only the latest source paints.
 */
#include "ui/background/background_image.h"

#include "canvas/image_codec.h"
#include "platform/main_loop.h"
#include "services/buffers.h"
#include "services/network/http_fetch.h"
#include "ui/appliers/background_image_hooks.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vantrel {

namespace pv = platform::view;

namespace {

struct BackgroundState {
  std::weak_ptr<pv::View> view;
  std::optional<pv::ContentsGravity> gravity;
  std::uint64_t generation = 0;  // bumped by every new source, so late replies can tell
};

std::unordered_map<const pv::View*, BackgroundState>& states() {
  static auto* table = new std::unordered_map<const pv::View*, BackgroundState>();
  return *table;
}

// The state of a live view; an entry left by a view that is gone is started afresh.
BackgroundState& stateOf(pv::View& view) {
  BackgroundState& state = states()[&view];
  std::weak_ptr<pv::View> self = view.weak_from_this();
  // A view owned elsewhere cannot be told apart from a later one at its address.
  if (!self.expired() && state.view.lock().get() != &view) {
    // Example: after a view is freed and another is made at its address, the stored weak pointer
    // no longer locks to it, so the new view starts at generation 0 with no gravity.
    state = BackgroundState{};
    state.view = self;
  }
  return state;
}

void forgetGoneViews() {
  auto& table = states();
  // Below 256 entries nothing is swept; from there on, each call erases every entry whose view has
  // expired.
  if (table.size() < 256) return;
  for (auto it = table.begin(); it != table.end();) it = it->second.view.expired() ? table.erase(it) : std::next(it);
}

pv::ContentsGravity gravityOf(pv::View& view) {
  return stateOf(view).gravity.value_or(pv::ContentsGravity::ResizeAspectFill);
}

void applyBackgroundImage(pv::View& view, const pv::Image& image) {
  if (image.isNull()) return;
  pv::Layer& layer = view.layer();
  layer.setContents(image);
  layer.setContentsGravity(gravityOf(view));
  layer.setMasksToBounds(true);
}

pv::Image decoded(std::span<const std::uint8_t> bytes) {
  canvas::BitmapPtr bitmap = canvas::decodeImage(bytes);
  if (!bitmap) return {};
  return pv::Image::fromSurface(bitmap.get());
}

// "id:" followed by an optional sign and digits.
std::optional<std::int64_t> bufferId(const std::string& source) {
  // rfind from position 0 tests only for the prefix. Examples: "id:42" gives 42, "id:+7" gives 7
  // and "id:-3" gives -3, while "id:", "id:+" and "id:12x" give nothing.
  if (source.rfind("id:", 0) != 0) return std::nullopt;
  std::string_view rest(source);
  rest.remove_prefix(3);
  // from_chars accepts a minus sign but not a plus, so the plus is stripped here.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return id;
}

HttpFetch& imageFetch() {
  static auto* fetch = new HttpFetch(std::chrono::seconds(30));
  return *fetch;
}

void fetchBackground(pv::View& view, const std::string& url, std::uint64_t generation) {
  if (fetchUrlRejection(url)) return;
  std::weak_ptr<pv::View> weak = view.weak_from_this();
  FetchCallbacks callbacks;
  callbacks.onComplete = [weak, generation](std::int64_t bufferId, std::int64_t status) {
    std::shared_ptr<const std::vector<std::uint8_t>> body = Buffers::share(bufferId);
    // The buffer is removed before any check, so a dropped reply leaves nothing in the store; the
    // shared bytes live on in body.
    Buffers::remove(bufferId);
    if (status < 200 || status > 299 || !body || body->empty() || body->size() > kBackgroundImageMaxBytes) return;
    std::shared_ptr<pv::View> alive = weak.lock();
    if (!alive || stateOf(*alive).generation != generation) return;
    // Decoding can take a while: off the main thread, then back to paint.
    std::thread([weak, generation, body] {
      pv::Image image = decoded(*body);
      if (image.isNull()) return;
      platform::postToMain([weak, generation, image] {
        std::shared_ptr<pv::View> target = weak.lock();
        // Rechecked because a newer source may have been set while the thread decoded.
        if (!target || stateOf(*target).generation != generation) return;
        applyBackgroundImage(*target, image);
      });
    }).detach();
  };
  // Rejections change nothing, and the view keeps what it showed before the new source.
  callbacks.onReject = [](const std::string&) {};
  FetchRequest request;
  request.url = url;
  imageFetch().start(std::move(request), std::move(callbacks));
}

}  // namespace

void setBackgroundImage(pv::View& view, const std::optional<std::string>& source) {
  forgetGoneViews();
  BackgroundState& state = stateOf(view);
  // Any reply still in flight for an earlier source now fails its generation check.
  ++state.generation;
  if (!source || source->empty()) {
    view.layer().setContents(pv::Image());
    return;
  }
  if (std::optional<std::int64_t> id = bufferId(*source)) {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes = Buffers::share(*id);
    // An unknown buffer id leaves the current picture in place, and the buffer itself is not
    // removed.
    if (!bytes) return;
    // Decoded on the caller's thread; a picture that fails to decode changes nothing.
    applyBackgroundImage(view, decoded(*bytes));
    return;
  }
  fetchBackground(view, *source, state.generation);
}

void setBackgroundSize(pv::View& view, const std::string& size) {
  pv::ContentsGravity gravity;
  if (size == "contain") gravity = pv::ContentsGravity::ResizeAspect;
  else if (size == "cover" || size == "tile") gravity = pv::ContentsGravity::ResizeAspectFill;
  else return;
  // Stored even when no picture is shown yet, so applyBackgroundImage uses it later.
  stateOf(view).gravity = gravity;
  if (!view.layer().contents().isNull()) view.layer().setContentsGravity(gravity);
}

void installBackgroundImageHooks() {
  backgroundImageHooks().setBackgroundImage = [](pv::View& view, std::optional<std::string> source) {
    setBackgroundImage(view, source);
  };
  backgroundImageHooks().setBackgroundSize = [](pv::View& view, const std::string& size) {
    setBackgroundSize(view, size);
  };
}

}  // namespace vantrel
