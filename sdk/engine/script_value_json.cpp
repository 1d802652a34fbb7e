#include "engine/script_value_json.h"

#include "engine/json_text.h"
#include "engine/script_json_shapes.h"
#include "engine/script_value.h"
#include "platform/print_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

const std::string kNotJson = "cannot be written as JSON";
const std::string kTooLarge = "would be longer than 16 MiB as JSON text";
// The engine's own words for what JSON.stringify refuses.
const std::string kCycle = "TypeError: JSON.stringify cannot serialize cyclic structures.";
const std::string kBigInt = "TypeError: JSON.stringify cannot serialize BigInt.";

std::string tooDeepText() { return "nested deeper than " + std::to_string(kMaxScriptJsonDepth) + " levels"; }

// The longest text the engine makes: an array longer than this once written is refused as a text
// that could not exist, whatever the bound.
constexpr double kLongestText = 2147483647.0;

// Characters of a number as JSON writes it (about: the shortest form of the double).
double numberTextLength(double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  return written.ec == std::errc() ? static_cast<double>(written.ptr - text) : 24.0;
}

// A finite number as JSON text would be read back: whole numbers JSON writes with digits alone
// as integers, the rest as doubles.
nlohmann::json numberValue(double value) {
  if (!std::isfinite(value)) return nullptr;
  if (value == std::trunc(value) && std::fabs(value) < 1e21) {
    if (value >= 0 && value < 18446744073709551616.0) return static_cast<uint64_t>(value);
    if (value < 0 && value > -9223372036854775808.0) return static_cast<int64_t>(value);
  }
  return value;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A script text as UTF-8, with the length of its quoted JSON form; nothing when it holds half of
// a surrogate pair.
std::optional<std::string> utf8Text(JSStringRef string, double& quotedLength) {
  const JSChar* units = JSStringGetCharactersPtr(string);
  const size_t length = JSStringGetLength(string);
  std::string out;
  out.reserve(length);
  double escapes = 0;
  for (size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return std::nullopt;
    } else if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      escapes += 1;
    } else if (c < 0x20) {
      escapes += 5;
    }
    appendUtf8(out, c);
  }
  quotedLength = static_cast<double>(out.size()) + escapes + 2;
  return out;
}

// What the walk passes to a toJSON method: the property's name, the element's index, or "" for
// the value itself. Made only when a toJSON method asks for it.
struct Key {
  JSStringRef name = nullptr;
  double index = -1;
  JSValueRef make(JSContextRef context) const {
    if (name != nullptr) return JSValueMakeString(context, name);
    return makeText(context, index < 0 ? std::string() : std::to_string(static_cast<uint64_t>(index)));
  }
};

// What one value became: left out (JSON writes nothing for it, or it was refused), JSON of its
// own, or an array or object met before, whose JSON is copied in once the walk is over.
struct Part {
  enum class Kind { left, json, shared } kind = Kind::left;
  nlohmann::json json;
  uint32_t shared = 0;  // index into the walk's containers
};

// An array or object the walk has entered: while it is read, a path back to it is a cycle; once
// read, what its JSON costs and where its JSON is. That JSON never moves (its parent holds it by
// pointer) and never changes but for the copies put into it when the walk is over.
struct Container {
  bool done = false;
  int height = 0;   // its own level and the deepest nesting below it
  double text = 0;  // characters of its JSON text, shared parts counted at every place
  const nlohmann::json::array_t* array = nullptr;
  const nlohmann::json::object_t* object = nullptr;
};

// A place that holds an array or object met before: an element of an array still growing (so
// by its index) or a member's value (which never moves).
struct Copy {
  uint32_t source = 0;
  nlohmann::json::array_t* array = nullptr;
  size_t index = 0;
  nlohmann::json* member = nullptr;
};

// One walk over a value: each array and object is read once, measured as it is read (nesting,
// text length) and written as JSON. An array or object met again is not read again; its JSON is
// copied into each further place once the whole value is known to fit the bounds.
class Conversion {
 public:
  explicit Conversion(JSContextRef context)
      : context_(context), shapes_(context), toJsonName_("toJSON"), lengthName_("length") {}
  ~Conversion() {
    if (kept_ != nullptr) JSValueUnprotect(context_, kept_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  JsonArgument run(JSValueRef value) {
    Part part = convert(value, Key{}, 0);
    if (refusal_) return {std::nullopt, std::move(refusal_)};
    // A function, a symbol or what a toJSON method left undefined: JSON writes nothing.
    if (part.kind == Part::Kind::left) return {std::nullopt, kNotJson};
    // In the order they were met: what a copy copies was read, and its own copies made, before.
    for (const Copy& copy : copies_) {
      nlohmann::json& place = copy.member != nullptr ? *copy.member : (*copy.array)[copy.index];
      place = copyOf(containers_[copy.source]);
    }
    return {std::move(part.json), std::nullopt};
  }

 private:
  // The value read from its holder under `key`, as JSON holds it.
  Part convert(JSValueRef value, const Key& key, int depth) {
    if (JSValueIsObject(context_, value) || JSValueIsBigInt(context_, value)) {
      JSObjectRef holder = JSValueToObject(context_, value, nullptr);
      JSValueRef exception = nullptr;
      const JSValueRef toJson = holder ? JSObjectGetProperty(context_, holder, toJsonName_.get(), &exception) : nullptr;
      if (exception != nullptr) return refuseWith(exception);
      JSObjectRef method = toJson ? asObject(context_, toJson) : nullptr;
      if (method != nullptr && JSObjectIsFunction(context_, method)) {
        const JSValueRef argument = key.make(context_);
        value = JSObjectCallAsFunction(context_, method, holder, 1, &argument, &exception);
        if (exception != nullptr) return refuseWith(exception);
      }
    }
    if (!JSValueIsObject(context_, value)) return primitive(value);
    JSObjectRef object = JSValueToObject(context_, value, nullptr);
    if (object == nullptr || JSObjectIsFunction(context_, object)) return {};
    ScriptJsonShapes::Shape shape;
    JSValueRef exception = nullptr;
    if (!shapes_.shapeOf(object, shape, &exception)) return refuseWith(exception);
    switch (shape.kind) {
      case ScriptJsonShapes::Shape::Kind::array: return container(object, true, shape.plain, depth);
      case ScriptJsonShapes::Shape::Kind::object: return container(object, false, shape.plain, depth);
      case ScriptJsonShapes::Shape::Kind::wrapper: return primitive(shape.primitive);
    }
    return {};
  }

  // A value that is not an object, after any toJSON method: a BigInt is refused as JSON refuses it.
  Part primitive(JSValueRef value) {
    switch (JSValueGetType(context_, value)) {
      case kJSTypeNull: return scalar(nullptr, 4);
      case kJSTypeBoolean: return boolean(JSValueToBoolean(context_, value));
      case kJSTypeNumber: return number(JSValueToNumber(context_, value, nullptr));
      case kJSTypeString: return text(value);
      case kJSTypeBigInt: return refuse(kNotJson + " (" + kBigInt + ")");
      default: return {};  // undefined and symbols: JSON writes nothing
    }
  }

  Part scalar(nlohmann::json value, double characters) {
    if (!charge(characters)) return {};
    return {Part::Kind::json, std::move(value)};
  }
  Part boolean(bool truth) { return scalar(truth, truth ? 4 : 5); }
  Part number(double value) {
    if (!std::isfinite(value)) return scalar(nullptr, 4);
    return scalar(numberValue(value), numberTextLength(value));
  }

  Part text(JSValueRef value) {
    JSValueRef exception = nullptr;
    JSStringRef string = JSValueToStringCopy(context_, value, &exception);
    if (string == nullptr || exception != nullptr) {
      if (string != nullptr) JSStringRelease(string);
      return refuseWith(exception);
    }
    const ScriptString held = ScriptString::adopt(string);
    // Weighed before it is copied: a long text met many times is refused, not copied each time.
    if (!fits(static_cast<double>(JSStringGetLength(string)) + 2)) return {};
    double length = 0;
    std::optional<std::string> utf8 = utf8Text(string, length);
    if (!utf8) return refuse(kNotJson + " (a text holds half of a surrogate pair)");
    return scalar(std::move(*utf8), length);
  }

  // An array or object: a cycle is refused, one met before is counted again (its text at this
  // place too) but not read again, a new one is read once.
  Part container(JSObjectRef object, bool isArray, bool plain, int depth) {
    auto found = seen_.find(object);
    if (found != seen_.end()) {
      const Container& met = containers_[found->second];
      if (!met.done) return refuse(kNotJson + " (" + kCycle + ")");
      if (depth + met.height > kMaxScriptJsonDepth) return refuse(tooDeepText());
      if (!charge(met.text)) return {};
      height_ = met.height;
      return {Part::Kind::shared, nullptr, found->second};
    }
    if (depth + 1 > kMaxScriptJsonDepth) return refuse(tooDeepText());
    // Kept from the collector until the walk ends: a getter may drop the last other reference,
    // and another object made at the same place must not pass for this one.
    keep(object);
    const auto index = static_cast<uint32_t>(containers_.size());
    seen_.emplace(object, index);
    containers_.emplace_back();
    const double before = charged_;
    int below = 0;
    nlohmann::json json = isArray ? nlohmann::json::array() : nlohmann::json::object();
    const bool read = isArray ? elements(object, *json.get_ptr<nlohmann::json::array_t*>(), depth, below)
                              : members(object, *json.get_ptr<nlohmann::json::object_t*>(), plain, depth, below);
    if (!read) return {};
    Container& done = containers_[index];
    done.done = true;
    done.height = below + 1;
    done.text = charged_ - before;
    done.array = json.get_ptr<const nlohmann::json::array_t*>();
    done.object = json.get_ptr<const nlohmann::json::object_t*>();
    height_ = done.height;
    return {Part::Kind::json, std::move(json)};
  }

  bool elements(JSObjectRef array, nlohmann::json::array_t& list, int depth, int& below) {
    JSValueRef exception = nullptr;
    const JSValueRef lengthValue = JSObjectGetProperty(context_, array, lengthName_.get(), &exception);
    const double number = exception == nullptr ? JSValueToNumber(context_, lengthValue, &exception) : 0;
    if (exception != nullptr) return failWith(exception);
    // Read once: what the elements' getters do to the length afterwards changes nothing.
    const double length = std::isfinite(number) && number > 0 ? std::floor(number) : 0;
    // Each element, a hole too, takes at least a character and a comma: an array too long is
    // refused before any of it is read.
    if (2 * length > kLongestText) {
      refuse(kNotJson + " (its arrays hold more elements than a text can)");
      return false;
    }
    if (!fits(2 * length + 1) || !charge(2)) return false;
    list.reserve(static_cast<size_t>(std::min(length, 65536.0)));
    for (double at = 0; at < length; ++at) {
      if (at > 0 && !charge(1)) return false;
      const JSValueRef element = JSObjectGetPropertyAtIndex(context_, array, static_cast<unsigned>(at), &exception);
      if (exception != nullptr) return failWith(exception);
      height_ = 0;
      Part part = convert(element, Key{nullptr, at}, depth + 1);
      if (refusal_) return false;
      // Left out of an array (undefined, a function, a hole): null.
      if (part.kind == Part::Kind::left && !charge(4)) return false;
      below = std::max(below, height_);
      if (part.kind == Part::Kind::shared) copies_.push_back({part.shared, &list, list.size(), nullptr});
      list.push_back(std::move(part.json));
    }
    return true;
  }

  bool members(JSObjectRef object, nlohmann::json::object_t& map, bool plain, int depth, int& below) {
    std::vector<ScriptString> names;
    JSValueRef exception = nullptr;
    if (!shapes_.ownNames(object, plain, names, &exception)) return failWith(exception);
    if (!charge(2)) return false;
    for (const ScriptString& name : names) {
      const JSValueRef member = JSObjectGetProperty(context_, object, name.get(), &exception);
      if (exception != nullptr) return failWith(exception);
      height_ = 0;
      Part part = convert(member, Key{name.get()}, depth + 1);
      if (refusal_) return false;
      if (part.kind == Part::Kind::left) continue;  // left out of an object
      below = std::max(below, height_);
      double quoted = 0;
      std::optional<std::string> key = utf8Text(name.get(), quoted);
      if (!key) {
        refuse(kNotJson + " (a text holds half of a surrogate pair)");
        return false;
      }
      if (!charge(quoted + 2)) return false;  // the name, its colon and a comma
      // An object's own names come once each; one that came twice would drop JSON that a later
      // copy may be taken from.
      const auto [place, added] = map.try_emplace(std::move(*key), std::move(part.json));
      if (!added) {
        refuse(kNotJson);
        return false;
      }
      if (part.kind == Part::Kind::shared) copies_.push_back({part.shared, nullptr, 0, &place->second});
    }
    return true;
  }

  nlohmann::json copyOf(const Container& source) {
    nlohmann::json copy;
    if (source.array != nullptr) {
      copy = nlohmann::json::array();
      *copy.get_ptr<nlohmann::json::array_t*>() = *source.array;
    } else if (source.object != nullptr) {
      copy = nlohmann::json::object();
      *copy.get_ptr<nlohmann::json::object_t*>() = *source.object;
    }
    return copy;
  }

  // Held by one protected array rather than protected one by one: cheaper by far for many. The
  // array has no prototype, so that no index setter a script put on Array.prototype or
  // Object.prototype is handed what is kept.
  void keep(JSObjectRef object) {
    if (kept_ == nullptr) {
      kept_ = JSObjectMakeArray(context_, 0, nullptr, nullptr);
      JSObjectSetPrototype(context_, kept_, JSValueMakeNull(context_));
      JSValueProtect(context_, kept_);
    }
    JSObjectSetPropertyAtIndex(context_, kept_, keptCount_++, object, nullptr);
  }

  // Whether `more` characters would still fit the bound; refuses when not.
  bool fits(double more) {
    if (charged_ + more <= kMaxScriptJsonText) return true;
    refuse(kTooLarge);
    return false;
  }
  bool charge(double more) {
    if (!fits(more)) return false;
    charged_ += more;
    return true;
  }

  Part refuse(std::string why) {
    if (!refusal_) refusal_ = std::move(why);
    return {};
  }
  // A refusal carrying the engine's reason: the exception's text (a getter that threw).
  Part refuseWith(JSValueRef exception) {
    std::string reason;
    if (exception != nullptr) {
      JSStringRef message = JSValueToStringCopy(context_, exception, nullptr);
      if (message != nullptr) reason = ScriptString::adopt(message).utf8();
    }
    return refuse(reason.empty() ? kNotJson : kNotJson + " (" + reason + ")");
  }
  bool failWith(JSValueRef exception) {
    refuseWith(exception);
    return false;
  }

  JSContextRef context_;
  ScriptJsonShapes shapes_;
  JSObjectRef kept_ = nullptr;     // every array and object read, kept while the walk lasts
  unsigned keptCount_ = 0;
  const ScriptString toJsonName_;
  const ScriptString lengthName_;
  std::unordered_map<JSObjectRef, uint32_t> seen_;
  std::vector<Container> containers_;
  std::vector<Copy> copies_;       // places of arrays and objects met before, in the order met
  int height_ = 0;                 // levels of the container read last
  double charged_ = 0;             // characters of JSON text so far
  std::optional<std::string> refusal_;
};

}  // namespace

JsonArgument jsonOfText(std::string_view text) {
  ScriptJson parsed = parseScriptJson(text);
  if (parsed.tooDeep) return {std::nullopt, tooDeepText()};
  return {std::move(parsed.value), std::nullopt};
}

JsonArgument jsonOfScriptValue(JSContextRef context, JSValueRef value) {
  if (value == nullptr || JSValueIsUndefined(context, value)) return {};
  Conversion conversion(context);
  return conversion.run(value);
}

JsonArgument jsonArgument(JSContextRef context, JSValueRef value) {
  if (value != nullptr && JSValueIsString(context, value)) return jsonOfText(toText(context, value));
  return jsonOfScriptValue(context, value);
}

void reportRefused(const std::string& what, const std::string& refusal) {
  platform::printLine("Vantrel: " + what + " " + refusal + "; refused");
}

std::string refusedCallText(const std::string& what, const std::string& refusal) {
  if (refusal.starts_with(kNotJson)) return what + " " + kNotJson;
  if (refusal == kTooLarge) return what + " too large";
  return what + " nested too deep";
}

}  // namespace vantrel
