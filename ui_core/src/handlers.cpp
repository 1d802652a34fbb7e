/*
 * Keeps the host's callbacks: four maps, one per value type, from a property id (the fnv1aCString
 * hash of its name) to a callback, filled through the extern "C" add functions. Next to them sit
 * the single matrix and gradients callback pointers, which a set call simply replaces. Each invoke
 * function looks the id up and, only when a callback exists, calls it with the node's screen id,
 * the node and the value. An id with no callback makes the call do nothing.
 */
#include "handlers.h"

#include <unordered_map>

#include "fnv_hash.h"
#include "node_context.h"

namespace cuicore {

// Unlike the maps, the last setMatrixHandler call wins; while it is null, invokeMatrixHandler does
// nothing.
CUIMatrixHandler matrixHandler = nullptr;
CUIGradientsHandler gradientsHandler = nullptr;

namespace {

std::unordered_map<uint32_t, CUIStringHandler> stringHandlersMap;
std::unordered_map<uint32_t, CUIFloatHandler> floatHandlersMap;
std::unordered_map<uint32_t, CUIUIntHandler> uint32HandlersMap;
std::unordered_map<uint32_t, CUIResetHandler> resetHandlersMap;

// The first registration of an id wins.
template <typename Fn>
void addFirst(std::unordered_map<uint32_t, Fn>& map, const char* name, Fn fn) {
  // A null name or callback is dropped, so no map ever holds a null callback. emplace leaves an
  // existing entry alone, so a later name with the same hash is ignored.
  if (!name || !fn) return;
  map.emplace(fnv1aCString(name), fn);
}

template <typename Fn>
Fn lookup(const std::unordered_map<uint32_t, Fn>& map, uint32_t id) {
  auto at = map.find(id);
  // nullptr for an unknown id is what lets every invoke function skip the call.
  return at == map.end() ? nullptr : at->second;
}

int32_t screenOf(CUINodeRef node) {
  const NodeContext* ctx = contextOf(node);
  // A null node or a node without context reports screen 0.
  return ctx ? ctx->screenId : 0;
}

}  // namespace

void invokeSetFloatHandler(CUINodeRef node, uint32_t id, float value) {
  if (CUIFloatHandler fn = lookup(floatHandlersMap, id)) fn(screenOf(node), node, value);
}

void invokeSetStringHandler(CUINodeRef node, uint32_t id, const char* text) {
  if (CUIStringHandler fn = lookup(stringHandlersMap, id)) fn(screenOf(node), node, text);
}

void invokeSetUIntHandler(CUINodeRef node, uint32_t id, uint32_t color) {
  if (CUIUIntHandler fn = lookup(uint32HandlersMap, id)) fn(screenOf(node), node, color);
}

void invokeResetHandler(CUINodeRef node, uint32_t id) {
  if (CUIResetHandler fn = lookup(resetHandlersMap, id)) fn(screenOf(node), node);
}

void invokeMatrixHandler(CUINodeRef node, const float* matrix) {
  if (matrixHandler) matrixHandler(screenOf(node), node, matrix);
}

bool hasFloatHandler(uint32_t id) { return lookup(floatHandlersMap, id) != nullptr; }

}  // namespace cuicore

using namespace cuicore;

extern "C" {

void addStringHandler(const char* name, CUIStringHandler fn) {
  addFirst(stringHandlersMap, name, fn);
}

void addFloatHandler(const char* name, CUIFloatHandler fn) {
  addFirst(floatHandlersMap, name, fn);
}

void addUIntHandler(const char* name, CUIUIntHandler fn) {
  addFirst(uint32HandlersMap, name, fn);
}

void addResetHandler(const char* name, CUIResetHandler fn) {
  addFirst(resetHandlersMap, name, fn);
}

void setMatrixHandler(CUIMatrixHandler fn) { matrixHandler = fn; }

void setGradientsHandler(CUIGradientsHandler fn) { gradientsHandler = fn; }

}  // extern "C"
