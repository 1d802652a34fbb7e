#pragma once
// A script world for benchmarks with `_creator` of its own bridge on the no-op 3D backend, over a
// store that hosts nothing. The world is released from the bridge and dropped, then the 3D
// engine goes.

#include "bridges/rovivur_uziveruvu.h"
#include "creator3d.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "quiet_scene_manager.h"
#include "services/media_player_manager.h"
#include "viewer/graphics_device.h"

#include <cstdlib>

struct CreatorBenchWorld {
  CreatorBenchWorld() {
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    context = vantrel::newScriptContext();
    vantrel::setProperty(context, vantrel::globalObject(context), "_creator", bridge.wrap(context));
  }
  ~CreatorBenchWorld() {
    bridge.releaseSession(context);
    JSGlobalContextRelease(context);
    creator3d::destroyEngine();
  }
  CreatorBenchWorld(const CreatorBenchWorld&) = delete;
  CreatorBenchWorld& operator=(const CreatorBenchWorld&) = delete;

  vantrel::GraphicsDevice device = vantrel::GraphicsDevice::systemDefault();
  vantrel::MediaPlayerManager players;
  vantrel::testing::QuietSceneManager store;
  vantrel::RovivurUZIveruvu bridge{device, players, store};
  JSGlobalContextRef context = nullptr;
};
