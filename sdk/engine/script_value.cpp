/*
 * Converts text between native UTF-8 and the engine's UTF-16 strings and wraps common engine calls
 * so that script exceptions go to reportException instead of reaching the caller. ScriptString
 * owns one JSStringRef and releases it once, in its destructor or when move-assigned over; a
 * moved-from ScriptString holds null. Bad input is replaced rather than rejected in both
 * directions: malformed UTF-8 and unpaired surrogates both become U+FFFD. Text conversions,
 * property reads and toInt32 fall back to nullopt, undefined or 0 after reporting.
 */
#include "engine/script_value.h"

#include "engine/script_world.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace vantrel {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Picks 1 to 4 bytes by range, e.g. U+20AC becomes E2 82 AC; callers pass code points up to
// U+10FFFF without surrogates.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `i`; malformed input yields U+FFFD and consumes one byte.
char32_t decodeUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return replacementCharacter;
  }
  // A sequence cut off by the end of the text yields U+FFFD for its lead byte alone.
  if (i + length > text.size()) {
    ++i;
    return replacementCharacter;
  }
  for (size_t k = 1; k < length; ++k) {
    // A byte that is not a continuation ends the sequence; only the lead is consumed, so that byte
    // is decoded afresh next.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return replacementCharacter;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and encoded
  // surrogates (ED A0 80 is U+D800). Since only the lead is consumed, C0 80 yields two U+FFFD.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return replacementCharacter;
  }
  i += length;
  return c;
}

std::vector<JSChar> toUtf16(std::string_view utf8) {
  std::vector<JSChar> out;
  // An upper bound: each byte yields at most one unit, and a 4-byte sequence yields only two.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = decodeUtf8(utf8, i);
    if (c >= 0x10000) {
      // Splits into a surrogate pair, e.g. U+1F600: 0xF600 >> 10 = 0x3D gives D83D, 0xF600 & 0x3FF
      // = 0x200 gives DE00.
      out.push_back(static_cast<JSChar>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<JSChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<JSChar>(c));
    }
  }
  return out;
}

}  // namespace

ScriptString::ScriptString(std::string_view utf8) {
  const std::vector<JSChar> units = toUtf16(utf8);
  // The length is passed explicitly, so embedded NULs are kept.
  string_ = JSStringCreateWithCharacters(units.data(), units.size());
}

// Takes ownership without retaining: the string must come with a reference of its own, as from
// JSValueToStringCopy.
ScriptString ScriptString::adopt(JSStringRef string) { return ScriptString(string); }

ScriptString::~ScriptString() {
  if (string_ != nullptr) JSStringRelease(string_);
}

ScriptString::ScriptString(ScriptString&& other) noexcept : string_(other.string_) {
  other.string_ = nullptr;
}

ScriptString& ScriptString::operator=(ScriptString&& other) noexcept {
  // Excluding self-assignment keeps the string from releasing what it is about to keep.
  if (this != &other) {
    if (string_ != nullptr) JSStringRelease(string_);
    string_ = other.string_;
    other.string_ = nullptr;
  }
  return *this;
}

std::string ScriptString::utf8() const { return toUtf8(string_); }

std::string toUtf8(JSStringRef string) {
  std::string out;
  if (string == nullptr) return out;
  const JSChar* units = JSStringGetCharactersPtr(string);
  const size_t length = JSStringGetLength(string);
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins a pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A high surrogate without a following low one, or a lone low one, becomes U+FFFD; the next
      // unit is then read on its own.
      c = replacementCharacter;
    }
    appendUtf8(out, c);
  }
  return out;
}

bool holdsLoneSurrogate(JSStringRef string) {
  if (string == nullptr) return false;
  const JSChar* units = JSStringGetCharactersPtr(string);
  const size_t length = JSStringGetLength(string);
  for (size_t i = 0; i < length; ++i) {
    const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
    // The same pairing rule as toUtf8, so this is true exactly when toUtf8 would write a U+FFFD
    // the string does not hold.
    if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || (units[i] >= 0xDC00 && units[i] <= 0xDFFF)) {
      return true;
    }
  }
  return false;
}

std::optional<ScriptString> toScriptStringIfConvertible(JSContextRef context, JSValueRef value) {
  // A null value stands for undefined and gives its text without calling the engine.
  if (value == nullptr) return ScriptString("undefined");
  JSValueRef exception = nullptr;
  JSStringRef string = JSValueToStringCopy(context, value, &exception);
  if (string == nullptr || exception != nullptr) {
    // A string returned alongside an exception is released before giving up.
    if (string != nullptr) JSStringRelease(string);
    if (exception != nullptr) reportException(context, exception);
    return std::nullopt;
  }
  return ScriptString::adopt(string);
}

std::optional<std::string> toTextIfConvertible(JSContextRef context, JSValueRef value) {
  std::optional<ScriptString> string = toScriptStringIfConvertible(context, value);
  if (!string) return std::nullopt;
  return string->utf8();
}

std::string toText(JSContextRef context, JSValueRef value) {
  // An empty result cannot tell a throwing conversion from an empty string.
  return toTextIfConvertible(context, value).value_or(std::string());
}

JSValueRef makeText(JSContextRef context, std::string_view utf8) {
  ScriptString string(utf8);
  return JSValueMakeString(context, string.get());
}

JSValueRef makeOptionalText(JSContextRef context, const std::optional<std::string>& text) {
  return text ? makeText(context, *text) : JSValueMakeUndefined(context);
}

JSValueRef makeJson(JSContextRef context, const nlohmann::json& value) {
  std::string text;
  try {
    // Compact output; with the replace handler, invalid UTF-8 inside strings becomes U+FFFD
    // instead of throwing, and other errors give undefined.
    text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const nlohmann::json::exception&) {
    return JSValueMakeUndefined(context);
  }
  ScriptString string(text);
  JSValueRef result = JSValueMakeFromJSONString(context, string.get());
  // Text the engine fails to parse also gives undefined.
  return result != nullptr ? result : JSValueMakeUndefined(context);
}

JSObjectRef asObject(JSContextRef context, JSValueRef value) {
  if (value == nullptr || !JSValueIsObject(context, value)) return nullptr;
  // The value is known to be an object, so the conversion is asked for no exception.
  return JSValueToObject(context, value, nullptr);
}

bool isFunction(JSContextRef context, JSValueRef value) {
  JSObjectRef object = asObject(context, value);
  return object != nullptr && JSObjectIsFunction(context, object);
}

bool isNullish(JSContextRef context, JSValueRef value) {
  return value == nullptr || JSValueIsUndefined(context, value) || JSValueIsNull(context, value);
}

JSValueRef getProperty(JSContextRef context, JSObjectRef object, std::string_view name) {
  ScriptString key(name);
  JSValueRef exception = nullptr;
  JSValueRef value = JSObjectGetProperty(context, object, key.get(), &exception);
  if (exception != nullptr) {
    reportException(context, exception);
    // Callers cannot tell a throwing getter from a missing property or a stored undefined.
    return JSValueMakeUndefined(context);
  }
  return value != nullptr ? value : JSValueMakeUndefined(context);
}

void setProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef value,
                 JSPropertyAttributes attributes) {
  ScriptString key(name);
  JSValueRef exception = nullptr;
  JSObjectSetProperty(context, object, key.get(), value, attributes, &exception);
  // The set reports no success, so a failing setter is seen only by the exception handler.
  if (exception != nullptr) reportException(context, exception);
}

JSObjectRef globalObject(JSContextRef context) { return JSContextGetGlobalObject(context); }

JSClassRef makeCallableClass(const char* name, JSObjectCallAsFunctionCallback call,
                             JSObjectFinalizeCallback finalize) {
  // Starting from the empty definition leaves every other callback null.
  JSClassDefinition definition = kJSClassDefinitionEmpty;
  definition.className = name;
  definition.callAsFunction = call;
  definition.finalize = finalize;
  return JSClassCreate(&definition);
}

void inheritFunctionPrototype(JSContextRef context, JSObjectRef callable) {
  // Function is read from the world's globals, so a replaced global gives its prototype; when it
  // is not an object, the callable keeps its prototype.
  JSObjectRef functionConstructor = asObject(context, getProperty(context, globalObject(context), "Function"));
  if (functionConstructor == nullptr) return;
  JSObjectSetPrototype(context, callable, getProperty(context, functionConstructor, "prototype"));
}

int32_t toInt32(JSContextRef context, JSValueRef value) {
  JSValueRef exception = nullptr;
  const double number = JSValueToNumber(context, value, &exception);
  if (exception != nullptr) {
    reportException(context, exception);
    return 0;
  }
  // NaN and the infinities map to 0, as ToInt32 does.
  if (!std::isfinite(number)) return 0;
  // Modulo 2^32, then into the signed range: the script's own ToInt32.
  const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
  const double positive = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
  return static_cast<int32_t>(static_cast<uint32_t>(positive));
}

}  // namespace vantrel
