#pragma once
// The `_creatorUI` bridge: screens, router stack, widgets, node updates, styles and classes,
// themes, fonts, toasts, pointer and resize callbacks, layout queries, tree edits, virtual lists
// and view animations, each translated and forwarded to the UI store, its screens or the core.
// No method throws into the script; failures are silent except registerFont's error callback.

#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

namespace vantrel {

class CreatorUIStore;

class CreatorUIHandler {
 public:
  explicit CreatorUIHandler(CreatorUIStore& store);
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  CreatorUIStore& creatorUIStore() { return store_; }

 private:
  void addScreenMethods();
  void addNodeMethods();
  void addServiceMethods();
  void addVListMethods();

  CreatorUIStore& store_;
  ScriptClass<CreatorUIHandler> scriptClass_{"CreatorUI"};
};

}  // namespace vantrel
