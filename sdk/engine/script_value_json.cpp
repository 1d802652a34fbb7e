#include "engine/script_value_json.h"

#include "engine/json_text.h"
#include "engine/script_json_shapes.h"
#include "engine/script_object_table.h"
#include "engine/script_value.h"
#include "engine/script_value_bits.h"
#include "platform/print_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

const std::string kNotJson = "cannot be written as JSON";
const std::string kTooLarge = "would be longer than 16 MiB as JSON text";
const std::string kHalfPair = kNotJson + " (a text holds half of a surrogate pair)";
// The engine's own words for what JSON.stringify refuses.
const std::string kCycle = "TypeError: JSON.stringify cannot serialize cyclic structures.";
const std::string kBigInt = "TypeError: JSON.stringify cannot serialize BigInt.";

std::string tooDeepText() { return "nested deeper than " + std::to_string(kMaxScriptJsonDepth) + " levels"; }

// The longest text the engine makes: an array longer than this once written is refused as a text
// that could not exist, whatever the bound.
constexpr double kLongestText = 2147483647.0;

// Characters of a finite number as JSON writes it: whole numbers below 10^21 in digits, others
// as the shortest digits that read back to the double, with an exponent from 10^21 up and below
// 10^-6.
double numberTextLength(double value) {
  const double magnitude = std::fabs(value);
  const double sign = value < 0 ? 1 : 0;
  if (magnitude < 1e21 && magnitude == std::trunc(magnitude)) {
    double digits = 1;
    for (double power = 10; digits < 21 && magnitude >= power; power *= 10) ++digits;
    return sign + digits;
  }
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  if (written.ec != std::errc()) return 24;
  // "d.ddde±XX": k digits, and the decimal exponent n of 0.ddd × 10^n.
  const char* e = std::find(text, written.ptr, 'e');
  const double k = e - text > 1 ? static_cast<double>(e - text - 1) : 1;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), written.ptr, exponent);
  const int n = exponent + 1;
  if (n > 0 && n <= 21) return sign + (k <= n ? n : k + 1);
  if (n > -6 && n <= 0) return sign + 2 - n + k;
  const double exponentDigits = std::abs(n - 1) >= 100 ? 3 : std::abs(n - 1) >= 10 ? 2 : 1;
  return sign + k + (k > 1 ? 1 : 0) + 2 + exponentDigits;
}

// A finite number as JSON text would be read back: whole numbers JSON writes with digits alone
// as integers, the rest as doubles. Taken from the double itself, never from its text, so that
// whole numbers past 2^53 keep their exact value.
nlohmann::json numberValue(double value) {
  if (value == std::trunc(value) && std::fabs(value) < 1e21) {
    if (value >= 0 && value < 18446744073709551616.0) return static_cast<uint64_t>(value);
    if (value < 0 && value > -9223372036854775808.0) return static_cast<int64_t>(value);
  }
  return value;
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

// A property name as the walk last met it at one place (a nesting level and a position among the
// names): objects of one kind come in long runs, and their names are converted once per run.
struct Name {
  JSStringRef string = nullptr;  // retained
  std::string key;
  double quoted = 0;  // characters of the name written as JSON
};

// The names of the last plain object of one shape met, which are those of every object of that
// shape whatever its prototype (its own enumerable names), and that object: kept alive by the
// walk, it keeps its shape's number from naming another shape while it still has that shape.
struct ShapeNames {
  uint32_t shape = 0;
  JSObjectRef witness = nullptr;
  std::vector<JSStringRef> names;  // retained

  ShapeNames() = default;
  ShapeNames(const ShapeNames&) = delete;
  ShapeNames& operator=(const ShapeNames&) = delete;
  ~ShapeNames() { forget(); }

  void remember(uint32_t of, JSObjectRef object, const ScriptJsonShapes::OwnNames& own) {
    forget();
    shape = of;
    witness = object;
    for (size_t i = 0; i < own.size(); ++i) names.push_back(JSStringRetain(own[i]));
  }
  void forget() {
    for (JSStringRef name : names) JSStringRelease(name);
    names.clear();
    shape = 0;
  }
};

// One walk over a value that reads each part once and writes its JSON value as it reads, with
// the text's length and the nesting measured on the way, so that the bounds are told before
// anything beyond them is read.
//
// The engine's own conversion (JSON.stringify, JSValueCreateJSONString) is not used for the
// value, nor for any part of it: it reads a shared object at every place it appears (a value of
// 40 objects can stand for 2^40 of them, which it would go on writing long past the bound), it
// weighs no array's length before writing its holes, it writes half of a surrogate pair as an
// escape where a plug-in's UTF-8 cannot hold it, and its text would still have to be parsed into
// the plug-in's value, where the whole numbers past 2^53 it wrote in rounded digits would come
// back changed. Nor can it be kept to the parts where none of that happens: finding out whether a
// part holds a getter, a Proxy or a toJSON method means reading it a first time, which runs them.
//
// Most of the time goes to the engine's lock, taken by nearly every call of its C API: numbers,
// Booleans and null are read without a call (script_value_bits.h), names are converted once for a
// run of objects of one kind, and texts are converted as the engine holds them.
class Conversion {
 public:
  explicit Conversion(JSContextRef context)
      : context_(context),
        shapes_(context),
        toJsonName_(nameKey("toJSON")),
        lengthName_(nameKey("length")),
        bitsKnown_(valueBitsKnown(context)) {}
  ~Conversion() {
    JSValueUnprotect(context_, toJsonName_);
    JSValueUnprotect(context_, lengthName_);
    if (kept_ != nullptr) JSValueUnprotect(context_, kept_);
    for (std::vector<Name>& level : names_) {
      for (Name& name : level) {
        if (name.string != nullptr) JSStringRelease(name.string);
      }
    }
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  JsonArgument run(JSValueRef value) {
    nlohmann::json json;
    int height = 0;
    const Outcome outcome = convert(value, Key{}, 0, json, height);
    if (refusal_) return {std::nullopt, std::move(refusal_)};
    // A function, a symbol or what a toJSON method left undefined: JSON writes nothing.
    if (outcome == Outcome::left) return {std::nullopt, kNotJson};
    // In the order they were met: what a copy copies was read, and its own copies made, before.
    for (const Copy& copy : copies_) {
      nlohmann::json& target = copy.list != nullptr ? (*copy.list)[copy.index] : *copy.member;
      if (copy.source.isArray) {
        target = nlohmann::json::array();
        *target.get_ptr<nlohmann::json::array_t*>() = *static_cast<const nlohmann::json::array_t*>(copy.source.json);
      } else {
        target = nlohmann::json::object();
        *target.get_ptr<nlohmann::json::object_t*>() = *static_cast<const nlohmann::json::object_t*>(copy.source.json);
      }
    }
    return {std::move(json), std::nullopt};
  }

 private:
  enum class Outcome { left, written, refused };

  // An array or object met again: its JSON (an array_t or object_t, which never moves), copied
  // where it was met once the whole value is read, so that a value whose shared parts pass the
  // bound is refused before anything is copied.
  struct Shared {
    const void* json = nullptr;
    bool isArray = false;
  };
  // Where a copy goes: an element of an array still growing (by index), or an object's member.
  struct Copy {
    nlohmann::json::array_t* list = nullptr;
    size_t index = 0;
    nlohmann::json* member = nullptr;
    Shared source;
  };

  JSValueRef nameKey(const char* name) {
    const JSValueRef key = JSValueMakeString(context_, ScriptString(name).get());
    JSValueProtect(context_, key);
    return key;
  }

  // The value read from its holder under `key`, written into `place` (left as it is when JSON
  // writes nothing for it); `height` becomes its levels of nesting.
  Outcome convert(JSValueRef value, const Key& key, int depth, nlohmann::json& place, int& height) {
    height = 0;
    // Numbers, Booleans, null and undefined are read from the value itself.
    ValueBits bits = bitsKnown_ ? readValueBits(value) : ValueBits{};
    if (bits.kind != ValueBits::Kind::cell && bits.kind != ValueBits::Kind::unknown) return primitive(bits, place);
    JSType type = JSValueGetType(context_, value);
    if (type == kJSTypeObject || type == kJSTypeBigInt) {
      JSObjectRef holder = type == kJSTypeObject ? objectOf(value) : JSValueToObject(context_, value, nullptr);
      JSValueRef exception = nullptr;
      const JSValueRef toJson = holder ? JSObjectGetPropertyForKey(context_, holder, toJsonName_, &exception) : nullptr;
      if (exception != nullptr) return refuseWith(exception);
      if (toJson != nullptr && isObject(toJson) && JSObjectIsFunction(context_, objectOf(toJson))) {
        const JSValueRef argument = key.make(context_);
        value = JSObjectCallAsFunction(context_, objectOf(toJson), holder, 1, &argument, &exception);
        if (exception != nullptr) return refuseWith(exception);
        type = JSValueGetType(context_, value);
      }
    }
    if (type != kJSTypeObject) return primitive(type, value, place);
    JSObjectRef object = objectOf(value);
    // An array is no function; anything else may be, and JSON writes nothing for it.
    const CellKind kind = cellKindOf(context_, object);
    const bool array = kind == CellKind::array || (kind == CellKind::other && JSValueIsArray(context_, object));
    if (kind == CellKind::other && !array && JSObjectIsFunction(context_, object)) return Outcome::left;
    // Nor is an ordinary object a Number, String, Boolean or BigInt object: whether it is plain is
    // asked only when its names are.
    if (kind == CellKind::object) return container(object, false, std::nullopt, depth, place, height);
    ScriptJsonShapes::Shape shape;
    JSValueRef exception = nullptr;
    if (!array && !shapes_.shapeOf(object, shape, &exception)) return refuseWith(exception);
    if (array || shape.kind == ScriptJsonShapes::Shape::Kind::array) {
      return container(object, true, false, depth, place, height);
    }
    if (shape.kind == ScriptJsonShapes::Shape::Kind::object) {
      return container(object, false, shape.plain, depth, place, height);
    }
    return primitive(JSValueGetType(context_, shape.primitive), shape.primitive, place);
  }

  bool isObject(JSValueRef value) {
    const ValueBits bits = bitsKnown_ ? readValueBits(value) : ValueBits{};
    if (bits.kind != ValueBits::Kind::cell && bits.kind != ValueBits::Kind::unknown) return false;
    return JSValueGetType(context_, value) == kJSTypeObject;
  }

  Outcome primitive(const ValueBits& bits, nlohmann::json& place) {
    switch (bits.kind) {
      case ValueBits::Kind::null: return write(place, nullptr, 4);
      case ValueBits::Kind::boolean: return write(place, bits.truth, bits.truth ? 4 : 5);
      case ValueBits::Kind::number: return number(bits.number, place);
      default: return Outcome::left;  // undefined
    }
  }

  // A value that is not an object, after any toJSON method: a BigInt is refused as JSON refuses it.
  Outcome primitive(JSType type, JSValueRef value, nlohmann::json& place) {
    switch (type) {
      case kJSTypeNull:
        return write(place, nullptr, 4);
      case kJSTypeBoolean: {
        const bool truth = JSValueToBoolean(context_, value);
        return write(place, truth, truth ? 4 : 5);
      }
      case kJSTypeNumber: return number(JSValueToNumber(context_, value, nullptr), place);
      case kJSTypeString: return text(value, place);
      case kJSTypeBigInt: return refuse(kNotJson + " (" + kBigInt + ")");
      default: return Outcome::left;  // undefined and symbols: JSON writes nothing
    }
  }

  Outcome number(double value, nlohmann::json& place) {
    if (!std::isfinite(value)) return write(place, nullptr, 4);
    return write(place, numberValue(value), numberTextLength(value));
  }

  Outcome write(nlohmann::json& place, nlohmann::json value, double characters) {
    if (!charge(characters)) return Outcome::refused;
    place = std::move(value);
    return Outcome::written;
  }

  Outcome text(JSValueRef value, nlohmann::json& place) {
    JSValueRef exception = nullptr;
    JSStringRef string = JSValueToStringCopy(context_, value, &exception);
    if (string == nullptr || exception != nullptr) {
      if (string != nullptr) JSStringRelease(string);
      return refuseWith(exception);
    }
    const ScriptString held = ScriptString::adopt(string);
    // Weighed before it is copied: a long text met many times is refused, not copied each time.
    if (!fits(static_cast<double>(JSStringGetLength(string)) + 2)) return Outcome::refused;
    double quoted = 0;
    if (!utf8Of(string, quoted)) return refuse(kHalfPair);
    if (!charge(quoted)) return Outcome::refused;
    place = std::string(buffer_.data(), bytes_);
    return Outcome::written;
  }

  // A script text as UTF-8 in buffer_ (bytes_ long), with the length of its quoted JSON form;
  // false when it holds half of a surrogate pair. The engine converts the text as it holds it
  // (most texts one byte a character) and stops at half a pair: fewer characters written than the
  // text holds tell it.
  bool utf8Of(JSStringRef string, double& quoted) {
    const size_t length = JSStringGetLength(string);
    const size_t room = JSStringGetMaximumUTF8CStringSize(string);
    if (buffer_.size() < room) buffer_.resize(std::max(room, 2 * buffer_.size()));
    const size_t written = JSStringGetUTF8CString(string, buffer_.data(), room);
    bytes_ = written > 0 ? written - 1 : 0;
    size_t characters = 0;
    double escapes = 0;
    for (size_t i = 0; i < bytes_; ++i) {
      const auto byte = static_cast<unsigned char>(buffer_[i]);
      if ((byte & 0xC0) != 0x80) characters += byte >= 0xF0 ? 2 : 1;  // four bytes: a pair
      if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\f' || byte == '\n' || byte == '\r' || byte == '\t') {
        escapes += 1;
      } else if (byte < 0x20) {
        escapes += 5;
      }
    }
    if (characters != length) return false;
    quoted = static_cast<double>(bytes_) + escapes + 2;
    return true;
  }

  // An array or object: a cycle is refused, one met before is counted again (its text at this
  // place too) but not read again, and its JSON copied; a new one is read once.
  Outcome container(JSObjectRef object, bool isArray, std::optional<bool> plain, int depth, nlohmann::json& place,
                    int& height) {
    const ScriptObjectTable::Entry* met = seen_.enter(object);
    if (met != nullptr) {
      if (!met->done) return refuse(kNotJson + " (" + kCycle + ")");
      if (depth + met->height > kMaxScriptJsonDepth) return refuse(tooDeepText());
      if (!charge(met->text)) return Outcome::refused;
      height = met->height;
      // Copied once the value is read whole (and so within the bound): the caller says where.
      shared_ = Shared{met->json, met->isArray};
      return Outcome::written;
    }
    if (depth + 1 > kMaxScriptJsonDepth) return refuse(tooDeepText());
    // Kept from the collector until the walk ends: a getter may drop the last other reference,
    // and another object made at the same place must not pass for this one.
    keep(object);
    const double before = charged_;
    int below = 0;
    bool read = false;
    if (isArray) {
      place = nlohmann::json::array();
      read = elements(object, *place.get_ptr<nlohmann::json::array_t*>(), depth, below);
    } else {
      place = nlohmann::json::object();
      read = members(object, *place.get_ptr<nlohmann::json::object_t*>(), plain, depth, below);
    }
    if (!read) return Outcome::refused;
    height = below + 1;
    // The JSON's own array or map stays where it is while its value moves between places.
    seen_.finish(object, height, charged_ - before, place.get_ptr<const nlohmann::json::array_t*>(),
                 place.get_ptr<const nlohmann::json::object_t*>());
    return Outcome::written;
  }

  bool elements(JSObjectRef array, nlohmann::json::array_t& list, int depth, int& below) {
    JSValueRef exception = nullptr;
    const JSValueRef lengthValue = JSObjectGetPropertyForKey(context_, array, lengthName_, &exception);
    const ValueBits bits = bitsKnown_ && exception == nullptr ? readValueBits(lengthValue) : ValueBits{};
    double number = bits.number;
    if (bits.kind != ValueBits::Kind::number && exception == nullptr) {
      number = JSValueToNumber(context_, lengthValue, &exception);
    }
    if (exception != nullptr) return failWith(exception);
    // Read once: what the elements' getters do to the length afterwards changes nothing.
    const double length = std::isfinite(number) && number > 0 ? std::floor(number) : 0;
    // Each element, a hole too, takes at least a character and a comma: an array too long is
    // refused before any of it is read.
    if (2 * length > kLongestText) {
      refuse(kNotJson + " (its arrays hold more elements than a text can)");
      return false;
    }
    if (!fits(2 * length + 1) || !charge(length > 0 ? length + 1 : 2)) return false;
    // Room for all at once, but for arrays so long that their holes alone nearly fill the bound.
    list.reserve(static_cast<size_t>(std::min(length, 1048576.0)));
    for (double at = 0; at < length; ++at) {
      const JSValueRef element = JSObjectGetPropertyAtIndex(context_, array, static_cast<unsigned>(at), &exception);
      if (exception != nullptr) return failWith(exception);
      nlohmann::json& place = list.emplace_back();
      int height = 0;
      const Outcome outcome = convert(element, Key{nullptr, at}, depth + 1, place, height);
      if (outcome == Outcome::refused) return false;
      if (shared_.json != nullptr) copies_.push_back({&list, list.size() - 1, nullptr, std::exchange(shared_, {})});
      // Left out of an array (undefined, a function, a hole): null.
      if (outcome == Outcome::left && !charge(4)) return false;
      below = std::max(below, height);
    }
    return true;
  }

  // `plain` is not known yet for an ordinary object.
  bool members(JSObjectRef object, nlohmann::json::object_t& map, std::optional<bool> plain, int depth, int& below) {
    ScriptJsonShapes::OwnNames names;
    JSValueRef exception = nullptr;
    // Objects of one shape have the same own names: asked for once a shape.
    const uint32_t shape = plain.value_or(true) && shapes_.plainNamesAreOwn() ? ordinaryShapeOf(context_, object) : 0;
    ShapeNames* known = shape != 0 ? &shapeNames_[((shape >> 4) * 0x9E3779B1u >> 26) % shapeNames_.size()] : nullptr;
    if (known != nullptr && known->shape == shape && ordinaryShapeOf(context_, known->witness) == shape) {
      // Taken, not borrowed: an object below may be of a shape that takes this place.
      names.take(known->names);
    } else {
      if (!plain) plain = shapes_.isPlain(object);
      if (!shapes_.ownNames(object, *plain, names, &exception)) return failWith(exception);
      // A plain object's names are its own (Object.prototype holds none), so those of its shape.
      if (known != nullptr && *plain) known->remember(shape, object, names);
    }
    if (!charge(2)) return false;
    if (names_.size() <= static_cast<size_t>(depth)) names_.resize(static_cast<size_t>(depth) + 1);
    bool first = true;
    for (size_t i = 0; i < names.size(); ++i) {
      JSStringRef string = names[i];
      const JSValueRef member = JSObjectGetProperty(context_, object, string, &exception);
      if (exception != nullptr) return failWith(exception);
      nlohmann::json value;
      int height = 0;
      const Outcome outcome = convert(member, Key{string}, depth + 1, value, height);
      if (outcome == Outcome::refused) return false;
      if (outcome == Outcome::left) continue;  // left out of an object
      below = std::max(below, height);
      const Name* name = nameAt(depth, i, string);
      if (name == nullptr) return false;
      if (!charge(name->quoted + (first ? 1 : 2))) return false;  // the name, its colon, a comma
      first = false;
      // An object's own names come once each; one that came twice would drop JSON that a later
      // copy may be taken from.
      const auto [entry, added] = map.try_emplace(name->key, std::move(value));
      if (!added) {
        refuse(kNotJson);
        return false;
      }
      if (shared_.json != nullptr) copies_.push_back({nullptr, 0, &entry->second, std::exchange(shared_, {})});
    }
    return true;
  }

  // The name as JSON writes it, converted when it is not the one last met at this place.
  const Name* nameAt(int depth, size_t position, JSStringRef string) {
    std::vector<Name>& level = names_[static_cast<size_t>(depth)];
    if (level.size() <= position) level.resize(position + 1);
    Name& name = level[position];
    if (name.string != nullptr && JSStringIsEqual(name.string, string)) return &name;
    double quoted = 0;
    if (!utf8Of(string, quoted)) {
      refuse(kHalfPair);
      return nullptr;
    }
    if (name.string != nullptr) JSStringRelease(name.string);
    name.string = JSStringRetain(string);
    name.key.assign(buffer_.data(), bytes_);
    name.quoted = quoted;
    return &name;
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

  // An object value as the object it is: on this engine both are the same pointer.
  static JSObjectRef objectOf(JSValueRef value) { return const_cast<JSObjectRef>(value); }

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

  Outcome refuse(std::string why) {
    if (!refusal_) refusal_ = std::move(why);
    return Outcome::refused;
  }
  // A refusal carrying the engine's reason: the exception's text (a getter that threw).
  Outcome refuseWith(JSValueRef exception) {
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
  JSObjectRef kept_ = nullptr;  // every array and object read, kept while the walk lasts
  unsigned keptCount_ = 0;
  // As script texts: the engine looks them up without converting a name each time.
  const JSValueRef toJsonName_;
  const JSValueRef lengthName_;
  const bool bitsKnown_;
  ScriptObjectTable seen_;
  Shared shared_;             // the last container met again, until its place is known
  std::vector<Copy> copies_;  // in the order met
  std::vector<std::vector<Name>> names_;  // by nesting level, then position
  std::array<ShapeNames, 64> shapeNames_;  // by shape number
  std::vector<char> buffer_;              // the last text converted, as UTF-8
  size_t bytes_ = 0;
  double charged_ = 0;  // characters of JSON text so far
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
