// `_creator` methods of AR sessions: controllers made by the host's factories, per scene.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vantrel {

void ARSessions::stopScene(uint32_t scene) {
  const auto found = arControllers.find(scene);
  if (found != arControllers.end() && found->second) found->second->stop();
}

void ARSessions::releaseWorld(JSContextRef context) {
  const JSGlobalContextRef world = JSContextGetGlobalContext(context);
  std::vector<uint32_t> scenes;
  for (const auto& [scene, owner] : arContexts) {
    if (owner == world) scenes.push_back(scene);
  }
  for (uint32_t scene : scenes) {
    if (activeARController && activeARController->sceneId == scene) activeARController.reset();
  }
  for (uint32_t scene : scenes) {
    const auto found = arControllers.find(scene);
    if (found != arControllers.end()) {
      std::shared_ptr<ARController> controller = std::move(found->second);
      arControllers.erase(found);
      if (controller) controller->stop();
    }
    arContexts.erase(scene);
    if (auto status = statusFunctions.find(scene); status != statusFunctions.end()) {
      status->second->reset();
      statusFunctions.erase(status);
    }
  }
}

namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

std::shared_ptr<ARController> controllerOf(Bridge bridge, uint32_t scene) {
  const auto found = bridge.arSessions().arControllers.find(scene);
  return found != bridge.arSessions().arControllers.end() ? found->second : nullptr;
}

// A new entity in the scene.
creator3d::EntityId anchorEntity(uint32_t scene) {
  const creator3d::EntityId entity = creator3d::createEntity();
  creator3d::addEntityToScene(scene, entity);
  return entity;
}

bool isFunction(JSContextRef context, JSValueRef value) {
  if (value == nullptr || !JSValueIsObject(context, value)) return false;
  return JSObjectIsFunction(context, JSValueToObject(context, value, nullptr));
}

// createARController(scene, entity, name, fn): a controller from the factory named `name` for
// the scene, its status reaching fn(number, boolean). A controller it replaces is stopped.
JSValueRef createARController(Bridge bridge, Call call) {
  const auto scene = id(call, 0);
  const auto entity = id(call, 1);
  if (!scene || !entity || !JSValueIsString(call.context(), call.arg(2))) return call.undefined();
  const auto factory = bridge.controllerFactory.find(toText(call.context(), call.arg(2)));
  if (factory == bridge.controllerFactory.end() || !factory->second) return call.undefined();
  std::shared_ptr<ARController> controller = factory->second();
  if (!controller) return call.undefined();

  ARSessions& ar = bridge.arSessions();
  auto status = std::make_shared<ProtectedValue>(call.context(), call.arg(3));
  controller->sceneId = *scene;
  controller->entity = *entity;
  controller->statusFunction = [weak = std::weak_ptr<ProtectedValue>(status)](uint32_t value, bool flag) {
    platform::runOnMain([weak, value, flag] {
      std::shared_ptr<ProtectedValue> fn = weak.lock();
      if (!fn || !*fn || isWorldReleased(fn->context()) || !isFunction(fn->context(), fn->value())) return;
      const JSValueRef arguments[] = {JSValueMakeNumber(fn->context(), value), JSValueMakeBoolean(fn->context(), flag)};
      fn->call(arguments);
    });
  };

  std::shared_ptr<ARController> replaced = std::move(ar.arControllers[*scene]);
  ar.arControllers[*scene] = controller;
  ar.arContexts[*scene] = JSContextGetGlobalContext(call.context());
  if (auto old = ar.statusFunctions.find(*scene); old != ar.statusFunctions.end()) old->second->reset();
  ar.statusFunctions[*scene] = std::move(status);
  if (replaced && replaced != controller) {
    // Nothing else could stop it any more; a stopped controller is no longer the active one.
    if (ar.activeARController == replaced) ar.activeARController.reset();
    replaced->stop();
  }
  return call.undefined();
}

// createRootAnchor(scene) → a hidden entity of the scene, given to its controller.
JSValueRef createRootAnchor(Bridge bridge, Call call) {
  const auto scene = sceneId(call, 0);
  if (!scene) return call.undefined();
  const creator3d::EntityId entity = anchorEntity(*scene);
  if (auto controller = controllerOf(bridge, *scene)) controller->rootAnchorCreated(entity);
  creator3d::setVisible(entity, false);
  return call.result(static_cast<double>(entity));
}

// createAnchor(scene, value, buffer) → a hidden entity of the scene, given to its controller with
// the buffer's bytes; with a stale buffer id it stays visible and the controller hears nothing.
JSValueRef createAnchor(Bridge bridge, Call call) {
  const auto scene = sceneId(call, 0);
  const auto value = real(call, 1);
  const double buffer = call.number(2);
  if (!scene || !value || !std::isfinite(buffer) || buffer != std::trunc(buffer) || std::fabs(buffer) > 9e15) {
    return call.undefined();
  }
  const creator3d::EntityId entity = anchorEntity(*scene);
  const auto bufferId = static_cast<int64_t>(buffer);
  std::shared_ptr<const std::vector<uint8_t>> bytes = Buffers::share(bufferId);
  if (!bytes) {
    Buffers::reportStale("createAnchor", bufferId);
    return call.result(static_cast<double>(entity));
  }
  if (auto controller = controllerOf(bridge, *scene)) controller->anchorCreated(entity, *bytes, *value);
  creator3d::setVisible(entity, false);
  return call.result(static_cast<double>(entity));
}

// getSceneMaterial(scene) → the controller's material instance, 0 for none.
JSValueRef getSceneMaterial(Bridge bridge, Call call) {
  const auto scene = id(call, 0);
  std::optional<uint32_t> material;
  if (scene) {
    if (auto controller = controllerOf(bridge, *scene)) material = controller->sceneMaterial();
  }
  return call.result(static_cast<double>(material.value_or(0)));
}

// launchAR(scene, onSuccess, onError): launches the scene's controller. Launched, it becomes the
// active one (any other stays running) and onSuccess() is called; failed, onError gets an Error.
JSValueRef launchAR(Bridge bridge, Call call) {
  const auto scene = id(call, 0);
  if (!scene) return call.undefined();
  std::shared_ptr<ARController> controller = controllerOf(bridge, *scene);
  if (!controller) return call.undefined();
  // Shared, never copied: the functions may be called on another thread.
  auto onSuccess = std::make_shared<const ProtectedValue>(call.context(), call.arg(1));
  auto onError = std::make_shared<const ProtectedValue>(call.context(), call.arg(2));
  std::weak_ptr<ARSessions> sessions = bridge.arSessionsPtr();
  std::weak_ptr<ARController> weakController = controller;
  auto launched = [sessions, weakController, onSuccess] {
    platform::runOnMain([sessions, weakController, onSuccess] {
      std::shared_ptr<ARSessions> ar = sessions.lock();
      std::shared_ptr<ARController> launchedController = weakController.lock();
      if (ar && launchedController) ar->activeARController = launchedController;
      const ProtectedValue& fn = *onSuccess;
      if (fn && !isWorldReleased(fn.context()) && isFunction(fn.context(), fn.value())) fn.call();
    });
  };
  auto failed = [onError](const std::string& message) {
    platform::runOnMain([onError, message] {
      const ProtectedValue& fn = *onError;
      if (!fn || isWorldReleased(fn.context())) return;
      call_reject(fn.context(), fn.value(), message);
    });
  };
  controller->launch(std::move(launched), std::move(failed));
  return call.undefined();
}

// stopAR(): stops the active controller, once.
JSValueRef stopAR(Bridge bridge, Call call) {
  std::shared_ptr<ARController> active = std::move(bridge.arSessions().activeARController);
  bridge.arSessions().activeARController.reset();
  if (active) active->stop();
  return call.undefined();
}

constexpr CreatorMethod kARMethods[] = {
    {"createARController", createARController},
    {"createRootAnchor", createRootAnchor},
    {"createAnchor", createAnchor},
    {"getSceneMaterial", getSceneMaterial},
    {"launchAR", launchAR},
    {"stopAR", stopAR},
};

}  // namespace

std::span<const CreatorMethod> creatorARMethods() { return kARMethods; }

}  // namespace vantrel
