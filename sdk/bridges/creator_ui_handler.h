#pragma once
// The `_creatorUI` bridge: screens, router stack, widgets and styles, forwarded to the UI store.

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
  CreatorUIStore& store_;
  ScriptClass<CreatorUIHandler> scriptClass_{"CreatorUI"};
};

}  // namespace vantrel
