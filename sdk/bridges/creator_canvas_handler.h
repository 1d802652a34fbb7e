#pragma once
// The `_creatorCanvas` bridge: canvas drawings replayed onto bitmap surfaces.

#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

namespace vantrel {

class CreatorCanvasHandler {
 public:
  CreatorCanvasHandler();
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  int64_t nextSurfaceId() const { return nextSurfaceId_; }

 private:
  int64_t nextSurfaceId_ = 1;  // one counter for drawn and loaded surfaces
  ScriptClass<CreatorCanvasHandler> scriptClass_{"CreatorCanvas"};
};

}  // namespace vantrel
