// `_creatorUtils` entries for HTTP fetch, the byte-store readers and local assets.

#include "bridges/creator_utils_args.h"
#include "bridges/creator_utils_handler.h"
#include "bridges/fetch_options.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "services/buffers.h"
#include "services/network/buffer_readers.h"
#include "services/network/http_fetch.h"
#include "services/resources/vantrel_resources.h"

namespace vantrel {
namespace {

// Builds {loaded, total}, with total only when known, so 512 bytes of unknown size give {loaded:
// 512}.
JSValueRef progressObject(JSContextRef context, const FetchProgress& progress) {
  JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
  setProperty(context, object, "loaded", JSValueMakeNumber(context, static_cast<double>(progress.loaded)));
  if (progress.total) setProperty(context, object, "total", JSValueMakeNumber(context, static_cast<double>(*progress.total)));
  return object;
}

FetchCallbacks scriptCallbacks(JSContextRef context, JSValueRef onComplete, JSValueRef onReject, JSValueRef onProgress) {
  FetchCallbacks callbacks;
  // Each callback holds its script function protected, so the function lives as long as the
  // FetchCallbacks copy does.
  callbacks.onComplete = [target = ProtectedValue(context, onComplete)](int64_t id, int64_t status) {
    JSContextRef world = target.context();
    // The third argument is the URL the body came from, after redirects.
    const JSValueRef arguments[] = {JSValueMakeNumber(world, static_cast<double>(id)),
                                    JSValueMakeNumber(world, static_cast<double>(status)),
                                    makeText(world, Buffers::source(id))};
    target.call(arguments);
  };
  callbacks.onReject = [target = ProtectedValue(context, onReject)](const std::string& message) {
    const JSValueRef argument = makeText(target.context(), message);
    target.call({&argument, 1});
  };
  // Progress is reported only when onProgress is an object; otherwise no progress callback is set.
  if (onProgress != nullptr && asObject(context, onProgress) != nullptr) {
    callbacks.onProgress = [target = ProtectedValue(context, onProgress)](const FetchProgress& progress) {
      const JSValueRef argument = progressObject(target.context(), progress);
      target.call({&argument, 1});
    };
  }
  return callbacks;
}

}  // namespace

void CreatorUtilsHandler::addFetchEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("fetch", [](Self&, const ScriptCall& call) {
        // A URL that cannot be fetched is refused before the options are read.
        const bool refused = fetchUrlRejection(call.text(0)).has_value();
        std::optional<ScriptFetchOptions> options =
            readFetchOptions(call.context(), call.text(0), refused ? JSValueMakeUndefined(call.context()) : call.arg(1));
        if (!options) return call.undefined();  // reading the options raised a script error
        HttpFetch::shared().start(std::move(options->request),
                                  scriptCallbacks(call.context(), call.arg(2), call.arg(3), options->onProgress));
        return call.undefined();
      })
      .method("fetchToJson", [](Self&, const ScriptCall& call) {
        // toId turns a bad id such as 1.5 or NaN into -1, which names no buffer; when no value
        // comes back, the result is null.
        std::optional<nlohmann::json> value = fetchToJson(toId(call.number(0)));
        if (!value) return call.null();
        return makeJson(call.context(), *value);
      })
      .method("fetchToText", [](Self&, const ScriptCall& call) {
        return call.result(std::string_view(fetchToText(toId(call.number(0)))));
      })
      .method("fetchSlice", [](Self&, const ScriptCall& call) {
        // Bounds are truncated rather than refused: fetchSlice(id, 2.9, 1e20) passes 2 and the
        // int64 maximum.
        return call.result(std::string_view(
            fetchSlice(toId(call.number(0)), toBound(call.number(1)), toBound(call.number(2)))));
      })
      .method("disposeFetch", [](Self&, const ScriptCall& call) {
        // A bad id becomes -1 here too, so it cannot remove some other buffer.
        Buffers::remove(toId(call.number(0)));
        return call.undefined();
      })
      .method("fetchLocal", [](Self& self, const ScriptCall& call) {
        // The id from the local-asset map is returned to the script as a number.
        const int64_t id = self.fetchLocalMap_.fetchLocal(call.text(0), self.onFetchLocal, VantrelResources::localAsset);
        return call.result(static_cast<double>(id));
      });
}

}  // namespace vantrel
