/*
 * Connects the 2D engine to script. The constructor sets up GL and builds the script class from
 * hand-written methods plus the forwarding table. Script registers per-world frame and pointer
 * callbacks, opens and closes the scene through the UI store, and makes textures from buffers or
 * canvas surfaces. The host drives runUpdates and pointer. releaseSession, heldSession and
 * restoreSession tie the single pointer callback, the event callbacks and the open scene to the
 * world that set them, so that releasing or failing one world leaves another's state in place.
 */
#include "bridges/rezazad2o_handler.h"

#include "bridges/creator_canvas_handler.h"
#include "bridges/rovivur_args.h"
#include "c2d.h"
#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "services/buffers.h"
#include "ui/creator_ui_store.h"

#include <algorithm>

namespace vantrel {
namespace {

// createTexture(bufferId, resolve, reject) returns nothing to script. On success resolve gets
// (texture id, width, height); on failure reject gets a message. Either callback is skipped when
// it is not a function.
void createTexture(const ScriptCall& call) {
  const int64_t bufferId = creator_args::bufferId(call, 0);
  JSValueRef resolve = call.arg(1);
  JSValueRef reject = call.arg(2);
  const auto rejectWith = [&](std::string_view message) {
    if (isFunction(call.context(), reject)) call_reject(call.context(), reject, message);
  };
  // Holding the shared pointer keeps the bytes alive through the decode below.
  const std::shared_ptr<const std::vector<uint8_t>> bytes = Buffers::share(bufferId);
  if (!bytes) {
    Buffers::reportStale("createTexture", bufferId);
    rejectWith("creator-2d: texture buffer not found");
    return;
  }
  const Texture2DId texture = c2dCreateTexture(bytes->data(), static_cast<int64_t>(bytes->size()));
  // The engine answers 0 for bytes it cannot decode, so resolve never receives texture 0.
  if (texture == 0) {
    rejectWith("creator-2d: texture decode failed");
    return;
  }
  if (!isFunction(call.context(), resolve)) return;
  const JSValueRef arguments[] = {JSValueMakeNumber(call.context(), texture),
                                  JSValueMakeNumber(call.context(), c2dGetTextureWidth(texture)),
                                  JSValueMakeNumber(call.context(), c2dGetTextureHeight(texture))};
  callValue(call.context(), resolve, arguments);
}

}  // namespace

Rezazad2OHandler::Rezazad2OHandler(const GraphicsDevice& device, CreatorUIStore& store)
    : device_(device), store_(store) {
  c2dInitGL();
  addMethods();
}

Rezazad2OHandler::~Rezazad2OHandler() = default;

void Rezazad2OHandler::addMethods() {
  scriptClass_
      .property("backend", [](Rezazad2OHandler&, JSContextRef context) { return makeText(context, "opengl"); })
      // Frames come only from the 2D view and headless checks.
      .method("render", [](Rezazad2OHandler&, const ScriptCall& call) { return call.undefined(); })
      .method("onUpdate", [](Rezazad2OHandler& self, const ScriptCall& call) {
        // Non-functions are ignored. Registering the same function twice adds two entries, so it
        // runs twice per frame.
        if (isFunction(call.context(), call.arg(0))) self.updates_.emplace_back(call.context(), call.arg(0));
        return call.undefined();
      })
      .method("offUpdate", [](Rezazad2OHandler& self, const ScriptCall& call) {
        JSValueRef function = call.arg(0);
        // Removes every strict-equal entry, so one offUpdate undoes any number of onUpdate calls
        // with that function.
        std::erase_if(self.updates_, [&](const ProtectedValue& update) {
          return JSValueIsStrictEqual(call.context(), update.value(), function);
        });
        return call.undefined();
      })
      .method("setOnAnimEvent", [](Rezazad2OHandler&, const ScriptCall& call) {
        setAnimEventCallback(call.context(), call.arg(0));
        return call.undefined();
      })
      .method("setOnPointer", [](Rezazad2OHandler& self, const ScriptCall& call) {
        if (isFunction(call.context(), call.arg(0))) {
          // There is only one pointer slot, so a later world's function replaces an earlier one's.
          // A non-function empties the slot.
          self.pointerCallback_ = ProtectedValue(call.context(), call.arg(0));
        } else {
          self.pointerCallback_.reset();
        }
        return call.undefined();
      })
      .method("setOnPhysicsEvent", [](Rezazad2OHandler&, const ScriptCall& call) {
        setPhysicsEventCallback(call.context(), call.arg(0));
        return call.undefined();
      })
      .method("openScene", [](Rezazad2OHandler& self, const ScriptCall& call) {
        self.openScene(call.context(), call.int32(0));
        return call.undefined();
      })
      .method("closeScene", [](Rezazad2OHandler& self, const ScriptCall& call) {
        self.closeScene();
        return call.undefined();
      })
      .method("createTexture", [](Rezazad2OHandler&, const ScriptCall& call) {
        createTexture(call);
        return call.undefined();
      })
      .method("createTextureFromCanvas", [](Rezazad2OHandler& self, const ScriptCall& call) {
        // The canvas handler is weakly held. Without it, or without pixels for that surface, the
        // result is 0, the same value a failed decode gives.
        const std::shared_ptr<CreatorCanvasHandler> surfaces = self.canvas.lock();
        if (!surfaces) return call.result(0.0);
        const auto pixels = surfaces->straightRGBA(creator_args::bufferId(call, 0));
        if (!pixels) return call.result(0.0);
        return call.result(static_cast<double>(c2dCreateTextureFromRGBA(pixels->data.data(), pixels->width, pixels->height)));
      })
      .method("updateTextureFromCanvas", [](Rezazad2OHandler& self, const ScriptCall& call) {
        const int32_t texture = call.int32(0);
        const int64_t surface = creator_args::bufferId(call, 1);
        const std::shared_ptr<CreatorCanvasHandler> surfaces = self.canvas.lock();
        if (!surfaces) return call.undefined();
        const auto pixels = surfaces->straightRGBA(surface);
        // A missing surface leaves the texture unchanged and reports nothing.
        if (pixels) c2dUpdateTextureFromRGBA(texture, pixels->data.data(), pixels->width, pixels->height);
        return call.undefined();
      });
  // The table's engine methods are added after the hand-written ones.
  for (Entry& entry : rezazad2oEngineMethods()) scriptClass_.method(entry.name, std::move(entry.method));
}

void Rezazad2OHandler::openScene(JSContextRef context, int32_t scene) {
  // Only the world's global context is stored, unprotected; releaseSession compares against it to
  // know which world opened the scene.
  sceneWorld_ = JSContextGetGlobalContext(context);
  sceneId_ = scene;
  c2dOpenScene(scene);
  // Whatever the id: the host shows the view even for an id that names no scene.
  store_.setRenderPaused(false);
  if (store_.onOpen2dScene) store_.onOpen2dScene();
}

void Rezazad2OHandler::closeScene() {
  c2dCloseScene();
  sceneWorld_ = nullptr;
  sceneId_ = 0;
  store_.setReadyToRender(false);
  if (store_.onClose2dScene) store_.onClose2dScene();
}

void Rezazad2OHandler::runUpdates(double dt) {
  if (updates_.empty()) return;
  // A copy: an update may register or remove updates, which counts from the next frame.
  const std::vector<ProtectedValue> pass = updates_;
  for (const ProtectedValue& update : pass) {
    // The number is made in each callback's own context, because callbacks from different worlds
    // can share this list.
    JSValueRef argument = JSValueMakeNumber(update.context(), dt);
    update.call({&argument, 1});
  }
}

void Rezazad2OHandler::pointer(int phase, double x, double y) {
  if (!pointerCallback_) return;
  // A local copy keeps the function alive even if the callback calls setOnPointer and replaces or
  // resets the member during the call.
  const ProtectedValue callback = pointerCallback_;
  JSContextRef context = callback.context();
  // The second argument, the pointer id, is always 0.
  const JSValueRef arguments[] = {JSValueMakeNumber(context, phase), JSValueMakeNumber(context, 0),
                                  JSValueMakeNumber(context, x), JSValueMakeNumber(context, y)};
  callback.call(arguments);
}

void Rezazad2OHandler::releaseSession(JSContextRef context) {
  // Only callbacks created in this context's world are dropped; those of other worlds stay.
  std::erase_if(updates_, [context](const ProtectedValue& update) { return update.isIn(context); });
  if (pointerCallback_.isIn(context)) pointerCallback_.reset();
  releaseEventCallbacks(context);
  // The scene is closed only when this world opened it. For example, if world A opened scene 3 and
  // world B is released, scene 3 stays open.
  if (sceneWorld_ != nullptr && sceneWorld_ == JSContextGetGlobalContext(context)) {
    c2dCloseScene();
    store_.setReadyToRender(false);
    if (store_.onClose2dScene) store_.onClose2dScene();
    sceneWorld_ = nullptr;
    sceneId_ = 0;
  }
}

Rezazad2OHandler::HeldSession Rezazad2OHandler::heldSession() const {
  // These are copies, so later changes to the members do not alter the held values.
  return {pointerCallback_, animEventCallback(), physicsEventCallback(), sceneWorld_, sceneId_};
}

void Rezazad2OHandler::restoreSession(const HeldSession& held) {
  pointerCallback_ = held.pointer;
  restoreEventCallbacks(held.animEvent, held.physicsEvent);
  // The scene the kept world had open, if another world closed it or opened another meanwhile.
  // Without one, the other world's own release closes what that world opened.
  if (held.sceneWorld != nullptr && (sceneWorld_ != held.sceneWorld || sceneId_ != held.scene)) {
    openScene(held.sceneWorld, held.scene);
  }
}

}  // namespace vantrel
