#pragma once
// Small conversions between native values and script values of one world.

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Owns one JSStringRef.
class ScriptString {
 public:
  explicit ScriptString(std::string_view utf8);
  static ScriptString adopt(JSStringRef string);
  ~ScriptString();
  ScriptString(ScriptString&& other) noexcept;
  ScriptString& operator=(ScriptString&& other) noexcept;
  ScriptString(const ScriptString&) = delete;
  ScriptString& operator=(const ScriptString&) = delete;

  JSStringRef get() const { return string_; }
  std::string utf8() const;

 private:
  explicit ScriptString(JSStringRef adopted) : string_(adopted) {}
  JSStringRef string_ = nullptr;
};

// UTF-16 of a script string as UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(JSStringRef string);
// Whether a script string holds a lone surrogate (half of a UTF-16 pair), which toUtf8 writes
// as U+FFFD: where texts must stay apart (names, keys), such a text would meet the one that
// really holds U+FFFD.
bool holdsLoneSurrogate(JSStringRef string);

// The script's own string conversion of a value ("undefined" for undefined, "[object Object]"
// for plain objects, the message line for errors). A conversion that throws reports the
// exception to the world's exception handler and yields nullopt.
std::optional<std::string> toTextIfConvertible(JSContextRef context, JSValueRef value);
// The same conversion, kept as the script's UTF-16.
std::optional<ScriptString> toScriptStringIfConvertible(JSContextRef context, JSValueRef value);
std::string toText(JSContextRef context, JSValueRef value);  // "" where the conversion throws

// Texts into the script. Invalid UTF-8 bytes become U+FFFD; embedded NULs are kept.
JSValueRef makeText(JSContextRef context, std::string_view utf8);
// An absent text reaches the script as undefined, not null.
JSValueRef makeOptionalText(JSContextRef context, const std::optional<std::string>& text);
// A JSON value as the equivalent script value; undefined when it cannot be converted.
JSValueRef makeJson(JSContextRef context, const nlohmann::json& value);

JSObjectRef asObject(JSContextRef context, JSValueRef value);  // null when not an object
bool isFunction(JSContextRef context, JSValueRef value);
bool isNullish(JSContextRef context, JSValueRef value);  // undefined, null or absent

// Property access by name; exceptions go to the world's exception handler.
JSValueRef getProperty(JSContextRef context, JSObjectRef object, std::string_view name);
void setProperty(JSContextRef context, JSObjectRef object, std::string_view name,
                 JSValueRef value, JSPropertyAttributes attributes = kJSPropertyAttributeNone);
JSObjectRef globalObject(JSContextRef context);

// A class for native functions: objects of it call `call` and free their private data with
// `finalize`. Made once per use site and kept for the process.
JSClassRef makeCallableClass(const char* name, JSObjectCallAsFunctionCallback call,
                             JSObjectFinalizeCallback finalize);

// Gives a callable object of a native class the world's Function.prototype, so that scripts can
// use call, apply and bind on it like on any function.
void inheritFunctionPrototype(JSContextRef context, JSObjectRef callable);

// The script's ToInt32 of a value, as `length` reads are specified.
int32_t toInt32(JSContextRef context, JSValueRef value);

}  // namespace vantrel
