// `_creatorUtils` entries for choosing files and sharing a buffer.

#include "bridges/creator_utils_args.h"
#include "bridges/creator_utils_handler.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "services/buffers.h"

namespace vantrel {
namespace {

// A text gives itself; an array of texts gives them in order; anything else filters nothing.
std::vector<std::string> acceptList(JSContextRef context, JSValueRef value) {
  // A single text filters by that one entry; a value that is neither a text nor an array gives the
  // empty list, so nothing is filtered.
  if (JSValueIsString(context, value)) return {toText(context, value)};
  if (!JSValueIsArray(context, value)) return {};
  JSObjectRef array = asObject(context, value);
  const int32_t length = toInt32(context, getProperty(context, array, "length"));
  std::vector<std::string> list;
  for (int32_t i = 0; i < length; ++i) {
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), nullptr);
    // One element that is not a text throws away the whole list, so ["png", 3] filters nothing at
    // all rather than filtering by "png" alone.
    if (!JSValueIsString(context, element)) return {};
    list.push_back(toText(context, element));
  }
  return list;
}

// [buffer id, name, size]; the bytes move into the byte store.
JSValueRef pickedEntry(JSContextRef context, FileResponse& file) {
  // The byte store takes the data and the script gets only its id, so file.data is left moved-from
  // once this returns.
  const int64_t id = Buffers::adopt(std::move(file.data));
  const JSValueRef items[] = {JSValueMakeNumber(context, static_cast<double>(id)), makeText(context, file.name),
                              JSValueMakeNumber(context, static_cast<double>(file.size))};
  return JSObjectMakeArray(context, 3, items, nullptr);
}

}  // namespace

void CreatorUtilsHandler::addPickerEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("openFilePicker", [](Self& self, const ScriptCall& call) {
        // Argument 0 is the completion function, argument 2 chooses one file or many, and argument
        // 3 is the accept filter.
        std::vector<std::string> accept = acceptList(call.context(), call.arg(3));
        // Protecting the function keeps it alive until the chooser answers; the closure holds its
        // own copy.
        ProtectedValue onComplete(call.context(), call.arg(0));
        if (!call.boolean(2)) {
          self.filePicker->openFilePicker(std::move(accept), [onComplete](std::optional<FileResponse> file) {
            JSContextRef world = onComplete.context();
            // A world released while the chooser was open takes no bytes into the store.
            if (isWorldReleased(world)) return;
            // A cancelled single pick calls onComplete with no arguments, while a multiple pick
            // always passes an array, which may be empty.
            if (!file) {
              onComplete.call();
              return;
            }
            const JSValueRef entry = pickedEntry(world, *file);
            // The single entry is wrapped in a one-element array, so both kinds of pick answer
            // [[id, name, size], ...].
            const JSValueRef list = JSObjectMakeArray(world, 1, &entry, nullptr);
            onComplete.call({&list, 1});
          });
        } else {
          self.filePicker->openFilePickerMultiple(std::move(accept), [onComplete](std::vector<FileResponse> files) {
            JSContextRef world = onComplete.context();
            if (isWorldReleased(world)) return;
            std::vector<JSValueRef> entries;
            for (FileResponse& file : files) entries.push_back(pickedEntry(world, file));
            const JSValueRef list = JSObjectMakeArray(world, entries.size(), entries.data(), nullptr);
            onComplete.call({&list, 1});
          });
        }
        return call.undefined();
      })
      .method("shareMedia", [](Self& self, const ScriptCall& call) {
        const int64_t id = toId(call.number(0));
        // An unknown or stale id is reported under "shareMedia" and nothing is shared.
        std::optional<std::vector<uint8_t>> bytes = Buffers::get(id);
        if (!bytes) {
          Buffers::reportStale("shareMedia", id);
          return call.undefined();
        }
        self.filePicker->shareMedia(std::move(*bytes), call.text(1));
        return call.undefined();
      });
}

}  // namespace vantrel
