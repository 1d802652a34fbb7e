/*
 * Holds the process-wide script callback slots and turns each 3D-layer entry into a call of a
 * slot's function with number arguments. Every entry goes through callWithNumbers, which does
 * nothing and answers null when the slot holds no function. The traverse entry uses the innermost
 * of its stacked functions.
 */
#include "bridges/rovivur_callbacks.h"

#include <initializer_list>
#include <vector>

namespace vantrel {
namespace {

// Calls the slot's function with numbers; a copy keeps it alive if the call replaces the slot.
JSValueRef callWithNumbers(const ProtectedValue& slot, std::initializer_list<double> numbers) {
  const ProtectedValue held = slot;
  JSObjectRef function = held.object();
  if (function == nullptr || !JSObjectIsFunction(held.context(), function)) return nullptr;
  std::vector<JSValueRef> arguments;
  for (double number : numbers) arguments.push_back(JSValueMakeNumber(held.context(), number));
  const JSValueRef result = held.call(arguments);
  return result;
}

}  // namespace

CreatorCallbacks& creatorCallbacks() {
  // Allocated once and never deleted, so the slots are not destroyed at exit.
  static auto* slots = new CreatorCallbacks();
  return *slots;
}

void earlyUpdateEntry(float dt) { callWithNumbers(creatorCallbacks().earlyUpdate, {dt}); }

void lateUpdateEntry(float dt) { callWithNumbers(creatorCallbacks().lateUpdate, {dt}); }

bool animationCompleteEntry(uint32_t entity, uint16_t animation) {
  const ProtectedValue held = creatorCallbacks().animationComplete;
  JSObjectRef function = held.object();
  // The function is checked here as well because a missing function must answer true, while a null
  // result from the call below counts as false.
  if (function == nullptr || !JSObjectIsFunction(held.context(), function)) return true;
  const JSValueRef result = callWithNumbers(held, {static_cast<double>(entity), static_cast<double>(animation)});
  return result != nullptr && JSValueToBoolean(held.context(), result);
}

void traverseEntry(uint32_t entity) {
  const std::vector<ProtectedValue>& walks = creatorCallbacks().traverse;
  // With no walk under way, the entry does nothing.
  if (!walks.empty()) callWithNumbers(walks.back(), {static_cast<double>(entity)});
}

void physicsEventEntry(uint32_t entityA, uint32_t entityB, int32_t kind) {
  callWithNumbers(creatorCallbacks().physicsEvent, {static_cast<double>(entityA), static_cast<double>(entityB), static_cast<double>(kind)});
}

}  // namespace vantrel
