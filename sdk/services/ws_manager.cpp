#include "services/ws_manager.h"

#include "engine/protected_value.h"
#include "engine/script_value.h"

namespace vantrel {
namespace {

// The own properties of an object as header fields, values in their text form.
HeaderFields headerFields(JSContextRef context, JSValueRef value) {
  HeaderFields fields;
  JSObjectRef object = value != nullptr ? asObject(context, value) : nullptr;
  if (object == nullptr) return fields;
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = toUtf8(JSPropertyNameArrayGetNameAtIndex(names, i));
    // A value without a text form (a symbol, a throwing toString) is left out.
    JSValueRef exception = nullptr;
    JSStringRef text = JSValueToStringCopy(context, getProperty(context, object, name), &exception);
    if (text == nullptr) continue;
    if (exception == nullptr) fields.push_back(HeaderField{name, toUtf8(text)});
    JSStringRelease(text);
  }
  JSPropertyNameArrayRelease(names);
  return fields;
}

JSValueRef eventName(JSContextRef context, WsEvent::Kind kind) {
  switch (kind) {
    case WsEvent::Kind::Open: return makeText(context, "open");
    case WsEvent::Kind::Message: return makeText(context, "message");
    case WsEvent::Kind::Close: return makeText(context, "close");
    case WsEvent::Kind::Error: return makeText(context, "error");
  }
  return JSValueMakeUndefined(context);
}

}  // namespace

int64_t WsManager::websocketOpen(JSContextRef context, const std::string& url, JSValueRef callback, JSValueRef headers) {
  ProtectedValue target(context, callback);
  const JSGlobalContextRef owner = JSContextGetGlobalContext(context);
  return table_.open(url, headerFields(context, headers), owner, [target](const WsEvent& event) {
    JSContextRef world = target.context();
    JSValueRef data = JSValueMakeUndefined(world);
    // An error's text says why a connection could not be made (none for a URL that is no URL).
    const bool text = event.kind == WsEvent::Kind::Message || (event.kind == WsEvent::Kind::Error && !event.text.empty());
    if (text) data = makeText(world, event.text);
    if (event.kind == WsEvent::Kind::Close) data = JSValueMakeNumber(world, static_cast<double>(event.code));
    const JSValueRef arguments[] = {eventName(world, event.kind), data};
    target.call(arguments);
  });
}

void WsManager::websocketSend(int64_t id, const std::string& text) { table_.send(id, text); }

void WsManager::websocketClose(int64_t id) { table_.close(id); }

void WsManager::closeAll(JSContextRef context) { table_.closeAll(JSContextGetGlobalContext(context)); }

}  // namespace vantrel
