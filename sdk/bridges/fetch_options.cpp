/*
 * Turns a script's fetch options into a FetchRequest for the given URL, reading method, headers,
 * body, forLaunch and onProgress from the options object and keeping the default for any that is
 * missing or of another type. Headers become fields in the order of the object's property names. A
 * text body is sent as it is; an object whose "_entries" is an array becomes multipart parts, read
 * one by one through readEntry. The first entry that cannot become an object ends the whole read
 * with nothing, after its exception has been reported.
 */
#include "bridges/fetch_options.h"

#include "bridges/creator_utils_args.h"
#include "engine/script_value.h"
#include "engine/script_world.h"

namespace vantrel {
namespace {

HeaderFields readHeaders(JSContextRef context, JSObjectRef headers) {
  HeaderFields fields;
  // The copied name array must be released once the loop ends.
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, headers);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i) {
    // Each field starts with no value, which stands for removal until a text value is found.
    HeaderField field{toUtf8(JSPropertyNameArrayGetNameAtIndex(names, i)), std::nullopt};
    JSValueRef value = getProperty(context, headers, field.name);
    // A value that is not a text removes the field.
    if (JSValueIsString(context, value)) field.value = toText(context, value);
    fields.push_back(std::move(field));
  }
  JSPropertyNameArrayRelease(names);
  return fields;
}

// [name, value, filename]: a value with a numeric "_id" is a file part with that buffer.
std::optional<MultipartEntry> readEntry(JSContextRef context, JSValueRef value) {
  JSValueRef exception = nullptr;
  // A number or a text converts to a wrapper object and passes; undefined or null raise the
  // exception that is reported here.
  JSObjectRef entry = JSValueToObject(context, value, &exception);
  if (entry == nullptr) {
    if (exception != nullptr) reportException(context, exception);
    return std::nullopt;
  }
  MultipartEntry part;
  // Index 0 is the part name, index 1 the content, and index 2 the file name, read only for a file
  // part.
  part.name = toText(context, JSObjectGetPropertyAtIndex(context, entry, 0, nullptr));
  JSValueRef content = JSObjectGetPropertyAtIndex(context, entry, 1, nullptr);
  JSObjectRef file = asObject(context, content);
  JSValueRef fileId = file != nullptr ? getProperty(context, file, "_id") : nullptr;
  // For example, a content of {_id: 7} makes a file part with buffer 7; an "_id" that is not a
  // number leaves the content read as text.
  if (fileId != nullptr && JSValueIsNumber(context, fileId)) {
    part.fileBufferId = toId(JSValueToNumber(context, fileId, nullptr));
    JSValueRef fileName = JSObjectGetPropertyAtIndex(context, entry, 2, nullptr);
    if (JSValueIsString(context, fileName)) part.fileName = toText(context, fileName);
  } else {
    // When textIfAny gives nothing, the part's text is empty.
    part.text = textIfAny(context, content).value_or("");
  }
  return part;
}

}  // namespace

std::optional<ScriptFetchOptions> readFetchOptions(JSContextRef context, std::string url, JSValueRef options) {
  ScriptFetchOptions result;
  result.request.url = std::move(url);
  JSObjectRef object = options != nullptr ? asObject(context, options) : nullptr;
  // A null or non-object options value gives a request holding only the URL.
  if (object == nullptr) return result;

  JSValueRef method = getProperty(context, object, "method");
  if (JSValueIsString(context, method)) result.request.method = toText(context, method);

  if (JSObjectRef headers = asObject(context, getProperty(context, object, "headers"))) {
    result.request.headers = readHeaders(context, headers);
  }

  JSValueRef body = getProperty(context, object, "body");
  if (JSValueIsString(context, body)) {
    result.request.body = toText(context, body);
  } else if (JSObjectRef form = asObject(context, body)) {
    JSValueRef entries = getProperty(context, form, "_entries");
    if (JSValueIsArray(context, entries)) {
      JSObjectRef list = asObject(context, entries);
      // The length goes through ToInt32, so a length of zero or below reads no entries.
      const int32_t length = toInt32(context, getProperty(context, list, "length"));
      std::vector<MultipartEntry> parts;
      for (int32_t i = 0; i < length; ++i) {
        std::optional<MultipartEntry> part =
            readEntry(context, JSObjectGetPropertyAtIndex(context, list, static_cast<unsigned>(i), nullptr));
        // The parts already read are thrown away with the rest of the options.
        if (!part) return std::nullopt;
        parts.push_back(std::move(*part));
      }
      result.request.body = std::move(parts);
    }
  }

  // Only the value true: code fetched to run as a project (the launcher's).
  JSValueRef forLaunch = getProperty(context, object, "forLaunch");
  // Truthy values such as 1 or "yes" leave forLaunch false.
  result.request.forLaunch = JSValueIsBoolean(context, forLaunch) && JSValueToBoolean(context, forLaunch);

  JSValueRef progress = getProperty(context, object, "onProgress");
  // A function is an object, so it is kept; the value is stored as given, with no protection taken
  // here.
  if (asObject(context, progress) != nullptr) result.onProgress = progress;
  return result;
}

}  // namespace vantrel
