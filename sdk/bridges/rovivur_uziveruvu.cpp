/*
 * Builds the script's `_creator` object: the constructor registers every method table on the
 * script class, and wraps each method that drawsNothing does not name so that a call first notes a
 * frame change in the layer. The bridge also tracks the open scene and the global context of the
 * world that opened it. openScene, closeScene and their activate and deactivate helpers keep that
 * pair, the AR side and the scene manager in step. createEngine resets the layer and that pair and
 * counts engine builds, while warmRender drives the layer's warm-up through a chain of one-shot
 * GLib timeouts. heldSession snapshots the callback slots and scene state; restoreSession puts
 * them back and reopens the held scene only under the same engine build; releaseSession clears
 * whatever belongs to one departing context.
 */
#include "bridges/rovivur_uziveruvu.h"

#include "bridges/rovivur_args.h"
#include "bridges/rovivur_callbacks.h"
#include "creator3d.h"
#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/resources/vantrel_resources.h"
#include "ui/scene_manager.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

using namespace creator_args;

namespace {

// warmRender gives up after this many steps and answers anyway.
constexpr int kMaxWarmSteps = 200;
// Once the layer has started warming, readiness is polled every kWarmPollMs; until it accepts,
// warmScene is retried every kWarmRetryMs.
constexpr unsigned kWarmPollMs = 50;
constexpr unsigned kWarmRetryMs = 100;

// Returns the string elements of a script array, in order: non-strings are skipped, a non-array
// gives an empty list, and at most 1024 elements are read.
std::vector<std::string> textList(JSContextRef context, JSValueRef value) {
  std::vector<std::string> texts;
  if (!JSValueIsArray(context, value)) return texts;
  JSObjectRef array = JSValueToObject(context, value, nullptr);
  // The property name is a JSString owned here and released right after the lookup.
  JSStringRef lengthName = JSStringCreateWithUTF8CString("length");
  const double length = JSValueToNumber(context, JSObjectGetProperty(context, array, lengthName, nullptr), nullptr);
  JSStringRelease(lengthName);
  for (unsigned i = 0; i < length && i < 1024; ++i) {
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, i, nullptr);
    if (JSValueIsString(context, element)) texts.push_back(toText(context, element));
  }
  return texts;
}

// State of one warmRender call, shared by its chain of timeouts; steps counts every step, and
// started is set once warmScene accepts the scene.
struct WarmRender {
  uint32_t scene = 0;
  ProtectedValue done;
  int steps = 0;
  bool started = false;
};

void warmStep(std::shared_ptr<WarmRender> warm);

void queueWarmStep(std::shared_ptr<WarmRender> warm, unsigned delayMs) {
  // GLib carries only a raw pointer, so the shared_ptr is boxed on the heap; the destroy callback
  // deletes the box once the source is removed.
  auto* held = new std::shared_ptr<WarmRender>(std::move(warm));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, delayMs,
      [](gpointer data) -> gboolean {
        warmStep(*static_cast<std::shared_ptr<WarmRender>*>(data));
        // Each timeout fires once; the step queues the next one itself.
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::shared_ptr<WarmRender>*>(data); });
}

void warmStep(std::shared_ptr<WarmRender> warm) {
  warm->steps += 1;
  // Past the step cap the callback runs anyway; with at least 200 waits of 50 ms, that is at least
  // 10 seconds.
  if (warm->steps > kMaxWarmSteps || (warm->started && creator3d::warmSceneReady())) {
    warm->done.call();
    return;
  }
  if (warm->started) {
    queueWarmStep(std::move(warm), kWarmPollMs);
  } else if (creator3d::warmScene(warm->scene)) {
    warm->started = true;
    queueWarmStep(std::move(warm), kWarmPollMs);
  } else {
    queueWarmStep(std::move(warm), kWarmRetryMs);
  }
}

void storeUpdate(ProtectedValue& slot, const ScriptCall& call) {
  slot = ProtectedValue(call.context(), call.arg(0));
  // Both entries are registered whichever slot was set.
  creator3d::setUpdateFuncs(&earlyUpdateEntry, &lateUpdateEntry);
}

}  // namespace

struct CreatorCoreMethods {
  static JSValueRef createEngine(RovivurUZIveruvu& bridge, const ScriptCall& call) {
    const auto start = std::chrono::steady_clock::now();
    creator3d::init();
    forgetMaterialPackages();
    // A new engine has no open scene: nothing of the old one's world is kept.
    bridge.currentSceneId_.reset();
    bridge.currentSceneContext_ = nullptr;
    // restoreSession compares this count, so a session held under an earlier engine does not
    // reopen its scene.
    ++bridge.engineBuilds_;
    bool capture = false;
    bool gltf = false;
    // Unknown options are ignored, and repeats change nothing.
    for (const std::string& option : textList(call.context(), call.arg(0))) {
      if (option == "capture") capture = true;
      if (option == "uberarchive") gltf = true;
    }
    if (gltf) {
      // A runtime resource: its absence ends the process with the lookup's own message.
      std::ifstream file(VantrelResources::url("uberarchive", "bin"), std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      creator3d::initGlbSupport(bytes.data(), bytes.size());
    }
    // This is set on every call, so an engine created without "capture" turns capture support off.
    bridge.sceneManager_.setGLCaptureSupport(capture);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    char line[64];
    // The message is bounded by the 64-byte buffer; snprintf truncates anything longer.
    std::snprintf(line, sizeof line, "Vantrel: createEngine took %.2fs", took.count());
    platform::printLine(line);
    return call.undefined();
  }

  static JSValueRef getDisplaySize(RovivurUZIveruvu& bridge, const ScriptCall& call) {
    const double size[] = {bridge.sceneManager_.displayWidth(), bridge.sceneManager_.displayHeight()};
    return numberArray(call.context(), size);
  }
};

namespace {

constexpr CreatorMethod kCoreMethods[] = {
    {"physicsHasSupport", [](RovivurUZIveruvu&, const ScriptCall& call) { return call.result(true); }},
    {"createEngine", CreatorCoreMethods::createEngine},
    {"getDisplaySize", CreatorCoreMethods::getDisplaySize},
    {"setEarlyUpdate",
     [](RovivurUZIveruvu&, const ScriptCall& call) {
       storeUpdate(creatorCallbacks().earlyUpdate, call);
       return call.undefined();
     }},
    {"setLateUpdate",
     [](RovivurUZIveruvu&, const ScriptCall& call) {
       storeUpdate(creatorCallbacks().lateUpdate, call);
       return call.undefined();
     }},
    {"setOnAnimationComplete",
     [](RovivurUZIveruvu&, const ScriptCall& call) {
       creatorCallbacks().animationComplete = ProtectedValue(call.context(), call.arg(0));
       creator3d::setAnimationCompleteFunc(&animationCompleteEntry);
       return call.undefined();
     }},
    {"warmRender",
     [](RovivurUZIveruvu&, const ScriptCall& call) {
       const auto scene = id(call, 0);
       // Without a valid scene id, nothing is queued and the done callback is never called.
       if (!scene) return call.undefined();
       auto warm = std::make_shared<WarmRender>();
       warm->scene = *scene;
       warm->done = ProtectedValue(call.context(), call.arg(1));
       // A delay of 0 runs the first step on a later main-loop turn, not inside this call.
       queueWarmStep(std::move(warm), 0);
       return call.undefined();
     }},
};

// Methods that cannot change what a frame draws: they read, pick, make noise or physics shapes,
// name entities or hold callbacks. Every other method counts as a change of the picture (see
// creator3d::frameChangeCount), whether or not it changed anything.
bool drawsNothing(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "getName", "setName", "getParent", "getChildCount", "getChild", "getChildren", "traverse", "getMatrix",
      "getWorldMatrix", "getWorldMatrixInverse", "getWorldPosition", "getWorldDirection", "isVisible",
      "getGlbAnimations", "getAnimationTime", "getMaterial", "hasMesh", "createNoise", "setNoiseFrequency",
      "setNoiseOctaves", "setNoiseFractalLunacrity", "setNoiseFractalGain", "getNoise2D", "getNoise3D",
      "physicsGetLinearVelocity", "physicsRaycast", "characterGetVelocity", "characterGetGroundState",
      "physicsBuildBox", "physicsBuildSphere", "physicsBuildCylinder", "physicsBuildCapsule", "raycastView",
      "getCameraFov", "getCameraViewDirection", "physicsHasSupport", "getDisplaySize", "setEarlyUpdate",
      "setLateUpdate", "setOnAnimationComplete", "setOnPhysicsEvent", "warmRender", "captureImage",
      "createGLView", "getSceneMaterial",
  };
  // Checks for an exact match against the list; a name not in it is treated as drawing.
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

RovivurUZIveruvu::RovivurUZIveruvu(const GraphicsDevice& device, MediaPlayerManager& mediaPlayerManager,
                                   SceneManager& sceneManager)
    : device_(device), mediaPlayerManager_(mediaPlayerManager), sceneManager_(sceneManager) {
  // The script's backend property answers "opengl".
  scriptClass_.property("backend", [](RovivurUZIveruvu&, JSContextRef context) { return makeText(context, "opengl"); });
  for (std::span<const CreatorMethod> table : {std::span<const CreatorMethod>(kCoreMethods), creatorSceneMethods(),
                                              creatorEntityMethods(), creatorParticleMethods(),
                                              creatorPhysicsMethods(), creatorGlbMethods(), creatorMaterialMethods(),
                                              creatorTextureMethods(), creatorMeshMethods(), creatorPickMethods(),
                                              creatorViewMethods(),
                                              creatorARMethods()}) {
    for (const CreatorMethod& method : table) {
      // Methods named in drawsNothing are registered as they are.
      if (drawsNothing(method.name)) {
        scriptClass_.method(method.name, method.body);
        continue;
      }
      // Every other body is wrapped so the frame change is noted before it runs, even if it then
      // rejects its arguments.
      scriptClass_.method(method.name, [body = method.body](RovivurUZIveruvu& bridge, const ScriptCall& call) {
        creator3d::noteFrameChange();
        return body(bridge, call);
      });
    }
  }
}

// Destroying the bridge destroys the layer's engine.
RovivurUZIveruvu::~RovivurUZIveruvu() { creator3d::destroyEngine(); }

void RovivurUZIveruvu::activateScene(JSContextRef context, uint32_t scene) {
  // The global context is stored so releaseSession and restoreSession can match worlds by it.
  currentSceneContext_ = JSContextGetGlobalContext(context);
  // The session of the scene that stops being current stops with it.
  if (currentSceneId_ && *currentSceneId_ != scene) ar_->stopScene(*currentSceneId_);
  creator3d::openScene(scene);
  currentSceneId_ = scene;
}

void RovivurUZIveruvu::openScene(JSContextRef context, std::optional<uint32_t> scene) {
  // Without an id, only the context is recorded; the layer is not told, and currentSceneId_ keeps
  // its earlier value.
  if (scene) {
    activateScene(context, *scene);
  } else {
    currentSceneContext_ = JSContextGetGlobalContext(context);
  }
  // Rendering resumes, and the scene manager hears of the open, in both cases.
  sceneManager_.setRenderPaused(false);
  sceneManager_.onOpenScene();
}

void RovivurUZIveruvu::deactivateScene() {
  if (currentSceneId_) {
    ar_->stopScene(*currentSceneId_);
    // The active AR controller is dropped only when it belongs to the scene being closed.
    if (ar_->activeARController && ar_->activeARController->sceneId == *currentSceneId_) {
      ar_->activeARController.reset();
    }
    creator3d::closeScene();
    currentSceneId_.reset();
  }
  // The context is cleared even when no scene id was open.
  currentSceneContext_ = nullptr;
}

void RovivurUZIveruvu::closeScene() {
  // With no recorded context, closing does nothing, so the scene manager is not told twice.
  if (currentSceneContext_ == nullptr) return;
  deactivateScene();
  sceneManager_.setReadyToRender(false);
  sceneManager_.onCloseScene();
}

void RovivurUZIveruvu::leaveEngineToProcessEnd() { creator3d::abandonEngine(); }

RovivurUZIveruvu::HeldSession RovivurUZIveruvu::heldSession() const {
  // Snapshots the four callback slots together with the open scene, its context and the engine
  // build count.
  const CreatorCallbacks& slots = creatorCallbacks();
  return {slots.earlyUpdate, slots.lateUpdate,   slots.animationComplete, slots.physicsEvent,
          currentSceneId_,   currentSceneContext_, engineBuilds_};
}

void RovivurUZIveruvu::restoreSession(const HeldSession& held) {
  CreatorCallbacks& slots = creatorCallbacks();
  slots.earlyUpdate = held.earlyUpdate;
  slots.lateUpdate = held.lateUpdate;
  slots.animationComplete = held.animationComplete;
  // The layer's entries, registered when these functions were set, stay registered.
  slots.physicsEvent = held.physicsEvent;
  // The scene the kept world had open, if another world closed it or opened another meanwhile.
  // Without one, the other world's own release closes what that world opened.
  if (held.sceneContext == nullptr || held.engineBuilds != engineBuilds_) return;
  if (currentSceneContext_ != held.sceneContext || currentSceneId_ != held.sceneId) {
    // This runs only when something differs; a held session with no id only records its context
    // again.
    openScene(held.sceneContext, held.sceneId);
  }
}

void RovivurUZIveruvu::releaseSession(JSContextRef context) {
  // The AR side lets go of this world first.
  ar_->releaseWorld(context);
  CreatorCallbacks& slots = creatorCallbacks();
  for (ProtectedValue* slot :
       {&slots.animationComplete, &slots.earlyUpdate, &slots.lateUpdate, &slots.physicsEvent}) {
    // Only the slots whose values live in this context are cleared; other worlds' callbacks stay.
    if (slot->isIn(context)) slot->reset();
  }
  // The same applies to every traverse slot.
  for (ProtectedValue& walk : slots.traverse)
    if (walk.isIn(context)) walk.reset();
  // The scene is closed only when this world is the one that opened it.
  if (currentSceneContext_ != nullptr && currentSceneContext_ == JSContextGetGlobalContext(context)) closeScene();
}

}  // namespace vantrel
