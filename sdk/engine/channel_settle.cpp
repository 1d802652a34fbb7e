/*
 * Turns a script's success and error callbacks into a one-shot channel that native code can settle
 * from any thread. resolve and reject each pass their work to settle, which moves to the main
 * thread while holding a shared reference to the channel. There it marks the channel settled
 * before asking stillWanted_, then runs the body. So a settle that is dropped still counts as the
 * first one.
 */
#include "engine/channel_settle.h"

#include "engine/json_text.h"
#include "engine/main_thread.h"
#include "engine/script_value.h"

namespace vantrel {
namespace {

// Both callbacks are optional: a missing one, or one that is no function, is never called.
ProtectedValue callbackOrNone(JSContextRef context, JSValueRef value) {
  return isFunction(context, value) ? ProtectedValue(context, value) : ProtectedValue();
}

}  // namespace

// The constructor is private so that every channel is owned by a shared_ptr, which settle's
// shared_from_this needs; std::make_shared cannot reach a private constructor, hence the plain
// new.
std::shared_ptr<ChannelSettle> ChannelSettle::make(JSContextRef context, JSValueRef onComplete,
                                                   JSValueRef onError) {
  return std::shared_ptr<ChannelSettle>(
      new ChannelSettle(callbackOrNone(context, onComplete), callbackOrNone(context, onError)));
}

ChannelSettle::ChannelSettle(ProtectedValue onComplete, ProtectedValue onError)
    : onComplete_(std::move(onComplete)), onError_(std::move(onError)) {}

void ChannelSettle::settle(std::function<void(ChannelSettle&)> body) {
  // Capturing self keeps the channel alive until the queued body runs, even after every other
  // owner has let it go.
  onMainThread([self = shared_from_this(), body = std::move(body)] {
    if (self->settled_) return;
    self->settled_ = true;
    // settled_ is already true here, so a settle dropped by stillWanted_ still closes the channel
    // and later resolve or reject calls do nothing.
    if (self->stillWanted_ && !self->stillWanted_()) return;
    body(*self);
  });
}

void ChannelSettle::dropUnless(std::function<bool()> stillWanted) { stillWanted_ = std::move(stillWanted); }

void ChannelSettle::resolve(std::optional<nlohmann::json> value) {
  settle([value = std::move(value)](ChannelSettle& channel) {
    if (!channel.onComplete_) return;
    std::optional<std::string> text;
    if (value) text = jsonTextForScript(*value);
    // Both a missing value and one that jsonTextForScript refuses (NaN, non-UTF-8 text) still call
    // onComplete, just with no argument.
    if (!text) {
      channel.onComplete_.call();
      return;
    }
    JSValueRef argument = makeText(channel.onComplete_.context(), *text);
    channel.onComplete_.call(std::span<const JSValueRef>(&argument, 1));
  });
}

void ChannelSettle::reject(std::string message) {
  settle([message = std::move(message)](ChannelSettle& channel) {
    if (!channel.onError_) return;
    JSValueRef argument = makeText(channel.onError_.context(), message);
    channel.onError_.call(std::span<const JSValueRef>(&argument, 1));
  });
}

}  // namespace vantrel
