#pragma once
// A one-shot pair of success and error callbacks handed to native plug-ins. It settles at most
// once, on the main thread: the first settle to reach the main thread wins and every later one
// is dropped silently. resolve and reject may be called from any thread. Either callback may be
// missing or something other than a function: that side then settles without calling anything.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class ChannelSettle : public std::enable_shared_from_this<ChannelSettle> {
 public:
  static std::shared_ptr<ChannelSettle> make(JSContextRef context, JSValueRef onComplete, JSValueRef onError);

  // The success callback gets the value as compact JSON text (bare texts, numbers, Booleans and
  // null too), or no argument when there is no value or it cannot be written as JSON.
  void resolve(std::optional<nlohmann::json> value = std::nullopt);
  // The error callback gets the message as a plain script string.
  void reject(std::string message);

  bool settled() const { return settled_; }  // main thread

  // The first settle is dropped, without calling anything, when `stillWanted` answers false
  // on the main thread at that moment (the session it answers for has gone).
  void dropUnless(std::function<bool()> stillWanted);

 private:
  ChannelSettle(ProtectedValue onComplete, ProtectedValue onError);
  void settle(std::function<void(ChannelSettle&)> body);

  ProtectedValue onComplete_;
  ProtectedValue onError_;
  bool settled_ = false;
  std::function<bool()> stillWanted_;
};

}  // namespace vantrel
