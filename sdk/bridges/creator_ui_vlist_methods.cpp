// `_creatorUI` virtual-list calls: keys, invalidation, item mounting and scroll commands. A list
// is named by its script node object; its "_id" is the list node.

#include "bridges/creator_ui_args.h"
#include "bridges/creator_ui_handler.h"

#include "engine/protected_value.h"
#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/creator_ui_store.h"
#include "ui/screen/bridge_abilities.h"
#include "ui/screen/script_node.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

using creator_ui::quietText;

namespace {

// Keys past this many are not read (a sparse array may claim billions).
constexpr std::uint32_t kMaxKeys = 1u << 20;

std::uint64_t vlistPtr(JSContextRef context, JSValueRef list) { return scriptNodeId(context, asObject(context, list)); }

// The list's view, held: refreshing and scrolling call the scroll listeners, which may remove
// the list. Callers read every script value first and the list's "_id" last, so that no script
// code runs between this lookup and the native calls that follow it.
std::shared_ptr<NodeVListControl> listView(std::uint64_t list) {
  return std::dynamic_pointer_cast<NodeVListControl>(CreatorUIStore::getNodeShared(list));
}

// Every element converted to text; none when the value is not an array or an element has no
// text form.
std::optional<std::vector<std::string>> keyTexts(JSContextRef context, JSValueRef value) {
  if (!value || !JSValueIsArray(context, value)) return std::nullopt;
  JSObjectRef array = JSValueToObject(context, value, nullptr);
  const double length = JSValueToNumber(context, getProperty(context, array, "length"), nullptr);
  if (!(length >= 0) || length > kMaxKeys) return std::nullopt;
  std::vector<std::string> keys;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(length); ++i) {
    auto text = quietText(context, JSObjectGetPropertyAtIndex(context, array, i, nullptr));
    if (!text) return std::nullopt;
    keys.push_back(std::move(*text));
  }
  return keys;
}

std::vector<const char*> cStrings(const std::vector<std::string>& keys) {
  std::vector<const char*> pointers;
  for (const std::string& key : keys) pointers.push_back(key.c_str());
  return pointers;
}

// Keeps the script values alive until the main thread runs `body`.
void onMain(JSContextRef context, std::vector<JSValueRef> values,
            std::function<void(JSContextRef, const std::vector<JSValueRef>&)> body) {
  std::vector<ProtectedValue> kept;
  for (JSValueRef value : values) kept.emplace_back(context, value ? value : JSValueMakeUndefined(context));
  platform::runOnMain([kept = std::move(kept), body = std::move(body)] {
    JSContextRef world = kept.empty() ? nullptr : kept.front().context();
    if (!world || isWorldReleased(world)) return;
    std::vector<JSValueRef> plain;
    for (const ProtectedValue& value : kept) plain.push_back(value.value());
    body(world, plain);
  });
}

void setKeys(JSContextRef context, const std::vector<JSValueRef>& a) {
  auto keys = keyTexts(context, a[1]);
  auto estimates = toFloats(context, a[2]);
  const std::uint64_t list = vlistPtr(context, a[0]);
  const std::shared_ptr<NodeVListControl> view = list ? listView(list) : nullptr;
  if (!list) return;
  if (keys && estimates && keys->size() == estimates->size()) {
    auto pointers = cStrings(*keys);
    vlistSetKeys(handleFromValue(list), pointers.data(), estimates->data(), static_cast<std::int32_t>(keys->size()));
  }
  if (view) view->refresh();
}

void insertKeys(JSContextRef context, const std::vector<JSValueRef>& a, std::int32_t index) {
  auto keys = keyTexts(context, a[1]);
  auto estimates = toFloats(context, a[2]);
  const std::uint64_t list = vlistPtr(context, a[0]);
  const std::shared_ptr<NodeVListControl> view = list ? listView(list) : nullptr;
  if (!list) return;
  if (keys && estimates && !keys->empty() && keys->size() == estimates->size()) {
    auto pointers = cStrings(*keys);
    vlistInsertKeys(handleFromValue(list), index, pointers.data(), estimates->data(),
                    static_cast<std::int32_t>(keys->size()));
  }
  if (view) view->refresh();
}

void removeKeys(JSContextRef context, const std::vector<JSValueRef>& a) {
  auto keys = keyTexts(context, a[1]);
  const std::uint64_t list = vlistPtr(context, a[0]);
  const std::shared_ptr<NodeVListControl> view = list ? listView(list) : nullptr;
  if (!list) return;
  if (keys && !keys->empty()) {
    auto pointers = cStrings(*keys);
    vlistRemoveKeys(handleFromValue(list), pointers.data(), static_cast<std::int32_t>(keys->size()));
  }
  if (view) view->refresh();
}

void invalidate(JSContextRef context, const std::vector<JSValueRef>& a) {
  auto key = quietText(context, a[1]);
  const std::uint64_t list = vlistPtr(context, a[0]);
  if (!list || !key) return;
  const std::shared_ptr<NodeVListControl> view = listView(list);
  vlistInvalidate(handleFromValue(list), key->c_str());
  if (view) view->refresh();
}

void command(JSContextRef context, const std::vector<JSValueRef>& a) {
  auto name = quietText(context, a[1]);
  if (!name) return;
  std::optional<double> to;
  std::optional<std::string> key;
  if (*name == "scrollTo") {
    to = JSValueToNumber(context, a[2], nullptr);
  } else if (*name == "scrollToKey") {
    key = quietText(context, a[2]);
    if (!key) return;
  } else if (*name != "scrollToEnd") {
    return;
  }
  const std::uint64_t list = vlistPtr(context, a[0]);
  const std::shared_ptr<NodeVListControl> view = list ? listView(list) : nullptr;
  if (!view) return;
  double y = 0;
  if (to) {
    y = *to;
    if (!(y >= 0)) y = 0;
  } else if (key) {
    y = vlistOffsetOf(handleFromValue(list), key->c_str());
    if (std::isnan(y)) return;
  } else {
    y = getContentHeight(handleFromValue(list));
    if (std::isnan(y)) return;
  }
  // Infinite offsets have no place to scroll to; the end is as far as the view goes.
  if (!std::isfinite(y)) y = y > 0 ? 1e9 : 0;
  view->scrollToY(std::max(0.0, y));
}

}  // namespace

void CreatorUIHandler::addVListMethods() {
  using H = CreatorUIHandler;
  scriptClass_.method("vlistSetKeys", [](H&, const ScriptCall& call) {
    onMain(call.context(), {call.arg(0), call.arg(1), call.arg(2)}, setKeys);
    return call.undefined();
  });
  scriptClass_.method("vlistInsertKeys", [](H&, const ScriptCall& call) {
    const std::int32_t index = call.int32(1);
    onMain(call.context(), {call.arg(0), call.arg(2), call.arg(3)},
           [index](JSContextRef context, const std::vector<JSValueRef>& a) { insertKeys(context, a, index); });
    return call.undefined();
  });
  scriptClass_.method("vlistRemoveKeys", [](H&, const ScriptCall& call) {
    onMain(call.context(), {call.arg(0), call.arg(1)}, removeKeys);
    return call.undefined();
  });
  scriptClass_.method("vlistInvalidate", [](H&, const ScriptCall& call) {
    onMain(call.context(), {call.arg(0), call.arg(1)}, invalidate);
    return call.undefined();
  });
  scriptClass_.method("vlistMount", [](H&, const ScriptCall& call) {
    JSContextRef context = call.context();
    const std::optional<std::string> key = quietText(context, call.arg(1));
    const std::uint64_t list = vlistPtr(context, call.arg(0));
    const std::shared_ptr<NodeVListControl> view = list ? listView(list) : nullptr;
    if (!view || !view->ownerScreen() || !key) return call.undefined();
    view->mount(context, *key, call.arg(2));
    return call.undefined();
  });
  // The fourth argument is accepted and not used.
  scriptClass_.method("command", [](H&, const ScriptCall& call) {
    onMain(call.context(), {call.arg(0), call.arg(1), call.arg(2)}, command);
    return call.undefined();
  });
}

}  // namespace vantrel
