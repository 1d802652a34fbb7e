#pragma once
// Reading script node objects: their "_id", their children, their listener arrays, and the
// initial "_style" and "_classes" of a node being built.

#include "ui_core.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vantrel {

class NodeWatch;

// Deeper trees are not built: each level costs native stack.
inline constexpr int kMaxNodeDepth = 256;
// The core takes child positions as unsigned 16-bit numbers.
inline constexpr std::size_t kMaxChildIndex = 65535;
// Elements of a children array past this many are not read (a sparse array may claim billions).
inline constexpr std::int32_t kMaxChildElements = 1 << 20;
// Nested style objects deeper than this are not applied.
inline constexpr int kMaxStyleDepth = 16;

// The object's "_id" as a node handle value; 0 when missing, not a whole number in range, or
// when the value is not an object.
std::uint64_t scriptNodeId(JSContextRef context, JSObjectRef object);

// Calls `body` with every element of a script array that is an object, in index order; the
// length is read once and capped. Nothing for a value that is not an array.
void forEachObjectElement(JSContextRef context, JSObjectRef array, const std::function<void(JSObjectRef)>& body);
// The same, stopping once `body` answers false.
void forEachObjectElementWhile(JSContextRef context, JSObjectRef array, const std::function<bool(JSObjectRef)>& body);
// The same over the node object's "children".
void forEachChildObject(JSContextRef context, JSObjectRef node, const std::function<void(JSObjectRef)>& body);

// Calls every function of the object's listener array `key` with no arguments, when it is an
// array.
void callListeners(JSContextRef context, JSObjectRef object, std::string_view key);

// Applies "_style" on the inline layer and switches "_classes" on. Reading them runs script
// code, which may forget the node: both stop then and answer false.
bool applyInitialStyle(JSContextRef context, JSObjectRef node, const NodeWatch& handle);
bool applyInitialClasses(JSContextRef context, JSObjectRef node, const NodeWatch& handle);

// A layout size from outside: NaN and negative values as 0, huge values capped.
float clampLayoutSize(float value);

}  // namespace vantrel
