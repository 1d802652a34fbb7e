#pragma once
// A script's fetch options ({method, headers, body, onProgress, forLaunch}) as a request.

#include "services/network/fetch_request.h"

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

namespace vantrel {

struct ScriptFetchOptions {
  FetchRequest request;
  JSValueRef onProgress = nullptr;  // the "onProgress" value, when it is an object
};

// Options that are not an object give every default. Nothing when reading a multipart entry
// raised a script error (an entry that is undefined or null); the error went to the world's
// exception handler.
std::optional<ScriptFetchOptions> readFetchOptions(JSContextRef context, std::string url, JSValueRef options);

}  // namespace vantrel
