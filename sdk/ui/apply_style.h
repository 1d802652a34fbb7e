#pragma once
// The one way a script style value enters the style core: a (property, value) pair on a style
// layer, with nested layer objects unfolded onto their own layers.

#include "ui_core.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>

namespace vantrel {

class NodeWatch;

inline constexpr std::uint16_t kInlineStyleLayer = 256;

// Texts go to setStringExt, numbers and Booleans (1 and 0) to setFloatExt; an object with "_id"
// stands for a node ("id:" and its number); any other object names a layer whose entries are
// applied on it ("duration" in milliseconds sets a transitioning view's duration instead).
// Everything else is ignored, as are objects nested too deeply or met again inside themselves.
//
// Reading an object runs script code (getters, proxies), which may forget the node: applying
// stops there and the answer is false, so that callers stop too. Only registered nodes take
// values.
bool applyStyle(std::uint16_t layer, CUINodeRef node, const std::string& key, JSContextRef context,
                JSValueRef value);

// An entry of a style object; null when its getter throws: such an entry is skipped, never an
// error that ends the script.
JSValueRef styleEntry(JSContextRef context, JSObjectRef style, JSStringRef name);
bool applyStyle(std::uint16_t layer, const NodeWatch& node, const std::string& key, JSContextRef context,
                JSValueRef value);

}  // namespace vantrel
