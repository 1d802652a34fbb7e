/*
 * Registers the UI bridge's script methods, split into screen, node, service and list groups by
 * the constructor. The screen methods shown pass the call's context and raw arguments straight to
 * the store and always return undefined, so no result or error reaches the script through a return
 * value.
 */
#include "bridges/creator_ui_handler.h"

#include "bridges/creator_ui_args.h"
#include "ui/creator_ui_store.h"

namespace vantrel {

using creator_ui::int64Arg;

CreatorUIHandler::CreatorUIHandler(CreatorUIStore& store) : store_(store) {
  addScreenMethods();
  addNodeMethods();
  addServiceMethods();
  addVListMethods();
}

// Screens, the router stack and widgets go to the store as they are.
void CreatorUIHandler::addScreenMethods() {
  using H = CreatorUIHandler;
  scriptClass_.method("openScreen", [](H& h, const ScriptCall& call) {
    h.store_.openScreen(call.context(), call.arg(0));
    return call.undefined();
  });
  scriptClass_.method("closeScreen", [](H& h, const ScriptCall& call) {
    h.store_.closeScreen();
    return call.undefined();
  });
  // The third argument is accepted and not used.
  scriptClass_.method("routerOpen", [](H& h, const ScriptCall& call) {
    // The store receives the first two raw values and the third as a boolean.
    h.store_.routerOpen(call.context(), call.arg(0), call.arg(1), call.boolean(2));
    return call.undefined();
  });
  scriptClass_.method("routerPush", [](H& h, const ScriptCall& call) {
    h.store_.routerPush(call.context(), call.arg(0));
    return call.undefined();
  });
  // The second argument is accepted and not used.
  scriptClass_.method("routerReplace", [](H& h, const ScriptCall& call) {
    // Only the first argument reaches the store.
    h.store_.routerReplace(call.context(), call.arg(0));
    return call.undefined();
  });
  scriptClass_.method("routerPop", [](H& h, const ScriptCall& call) {
    // The first argument goes through int64Arg: NaN gives 0 and 2.9 gives 2.
    h.store_.routerPop(int64Arg(call, 0));
    return call.undefined();
  });
  scriptClass_.method("routerHide", [](H& h, const ScriptCall& call) {
    h.store_.routerHide();
    return call.undefined();
  });
  scriptClass_.method("routerRestore", [](H& h, const ScriptCall& call) {
    h.store_.routerRestore();
    return call.undefined();
  });
  scriptClass_.method("showWidget", [](H& h, const ScriptCall& call) {
    h.store_.showWidget(call.context(), call.arg(0));
    return call.undefined();
  });
  scriptClass_.method("hideWidget", [](H& h, const ScriptCall& call) {
    h.store_.hideWidget(call.context(), call.arg(0));
    return call.undefined();
  });
}

}  // namespace vantrel
