#include "engine/channel_settle.h"

#include "engine/main_thread.h"
#include "engine/script_value.h"

#include <cmath>

namespace vantrel {
namespace {

// JSON has no NaN or infinity; a value holding one cannot be written.
bool isWritable(const nlohmann::json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& element : value) {
      if (!isWritable(element)) return false;
    }
  }
  return true;
}

std::optional<std::string> jsonText(const nlohmann::json& value) {
  if (!isWritable(value)) return std::nullopt;
  try {
    return value.dump();  // throws on text that is not UTF-8
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::shared_ptr<ChannelSettle> ChannelSettle::make(JSContextRef context, JSValueRef onComplete,
                                                   JSValueRef onError) {
  return std::shared_ptr<ChannelSettle>(
      new ChannelSettle(ProtectedValue(context, onComplete), ProtectedValue(context, onError)));
}

ChannelSettle::ChannelSettle(ProtectedValue onComplete, ProtectedValue onError)
    : onComplete_(std::move(onComplete)), onError_(std::move(onError)) {}

void ChannelSettle::settle(std::function<void(ChannelSettle&)> body) {
  onMainThread([self = shared_from_this(), body = std::move(body)] {
    if (self->settled_) return;
    self->settled_ = true;
    body(*self);
  });
}

void ChannelSettle::resolve(std::optional<nlohmann::json> value) {
  settle([value = std::move(value)](ChannelSettle& channel) {
    if (!channel.onComplete_) return;
    std::optional<std::string> text;
    if (value) text = jsonText(*value);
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
