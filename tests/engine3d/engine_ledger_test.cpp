// The engine's ledger on the no-op backend: a cost past the room is refused with what, the count
// and the limit, in lines that do not repeat; what a key holds comes back, its entities and frame
// bytes at once and its handles once the driver has run past a frame's end; a new engine starts a
// new count.
#include "engine_ledger.h"
#include "layer_fixture.h"

#include <filament/Engine.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace creator3d {
namespace {

using LedgerTest = test::NoopLayer;

size_t linesOf(const std::string& text, const std::string& start) {
  size_t count = 0;
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) ++count;
  return count;
}

TEST_F(LedgerTest, ACostPastTheRoomIsNamedWithTheCountAndTheLimit) {
  const uint64_t held = ledgerHeld().smallHandles;
  const uint64_t left = kEngineBounds.smallHandles - held;
  EXPECT_EQ(ledgerFault({.smallHandles = left}), std::nullopt) << "exactly full";
  ASSERT_TRUE(ledgerTake("setMesh", {Made::Mesh, 1}, {.smallHandles = left - 2}));
  EXPECT_EQ(ledgerFault({.smallHandles = 3}),
            "it needs 3 index and attribute buffers, the engine holds 7678, and may hold 7680");
  EXPECT_FALSE(ledgerTake("setMesh", {Made::Mesh, 2}, {.smallHandles = 3}));
  EXPECT_TRUE(ledgerTake("setMesh", {Made::Mesh, 2}, {.smallHandles = 2}));
  EXPECT_EQ(ledgerFault({.entities = 130000}), "it needs 130000 entities, the engine holds " +
                                                   std::to_string(ledgerHeld().entities) + ", and may hold 120000");
  EXPECT_EQ(ledgerFault({.commands = 3u << 20}),
            "loading it would record 3072 KiB of engine commands, past the 2048 KiB one load may");
  EXPECT_TRUE(ledgerFault({.largeHandles = UINT64_MAX}).has_value()) << "no wrapping";
}

TEST_F(LedgerTest, AFramePastItsBytesIsRefused) {
  const uint64_t left = kEngineBounds.frameBytes - ledgerHeld().frameBytes;
  ASSERT_TRUE(ledgerTake("setMesh", {Made::Mesh, 1}, {.frameBytes = left - 1024}));
  EXPECT_EQ(ledgerFault({.frameBytes = 16 << 10}),
            "each frame would record 16 KiB more for it, the engine's frames record 767 KiB, and a frame may "
            "record 768 KiB");
  EXPECT_EQ(ledgerFault({.frameBytes = 1024}), std::nullopt);
}

// A key taken again holds the new cost in place of the old; given back, its entities and frame
// bytes are free at once, with no wait on the driver, while its handles stand in the way until the
// driver has run past the end of a frame after them (or is waited for).
TEST_F(LedgerTest, WhatAKeyHoldsComesBackItsHandlesOnceTheDriverHasRunPastAFrame) {
  createSwapChainHeadless(16, 16);
  const EngineCost before = ledgerHeld();
  const EngineCost mesh = costOf(Made::Mesh);
  ASSERT_TRUE(ledgerTake("setMesh", {Made::Mesh, 7}, mesh));
  ASSERT_TRUE(ledgerTake("setMesh", {Made::Mesh, 7}, mesh)) << "in place of the mesh before";
  EXPECT_EQ(ledgerHeld().smallHandles, before.smallHandles + mesh.smallHandles);
  EXPECT_EQ(ledgerHeld().frameBytes, before.frameBytes + mesh.frameBytes);
  ledgerGiveBack({Made::Mesh, 7});
  ledgerGiveBack({Made::Mesh, 7});
  EXPECT_EQ(ledgerHeld().smallHandles, before.smallHandles);
  EXPECT_EQ(ledgerHeld().frameBytes, before.frameBytes);

  // Frame bytes: a whole frame's worth given back and taken again, over and over.
  const uint64_t waits = ledgerWaits();
  const EngineCost frame = {.frameBytes = kEngineBounds.frameBytes - ledgerHeld().frameBytes};
  for (uint64_t clone = 0; clone < 100; ++clone) {
    ASSERT_TRUE(ledgerTake("cloneEntity", {Made::Clone, clone}, frame)) << clone;
    ledgerGiveBack({Made::Clone, clone});
  }
  EXPECT_EQ(ledgerWaits(), waits) << "frame bytes never wait for the driver";

  // Handles: the room given back is taken again once the driver has passed a frame's end (the
  // mesh's from above are free first).
  ledgerDrain();
  const EngineCost pool = {.largeHandles = kEngineBounds.largeHandles - ledgerHeld().largeHandles};
  ASSERT_TRUE(ledgerTake("createTexture", {Made::Texture, 1}, pool));
  ledgerGiveBack({Made::Texture, 1});
  EXPECT_EQ(ledgerHeld().largeHandles, before.largeHandles);
  EXPECT_EQ(ledgerWaits(), waits);
  ledgerFrameEnds();
  layer().engine->flushAndWait();  // the driver runs past the frame's end
  ASSERT_TRUE(ledgerTake("createTexture", {Made::Texture, 2}, pool));
  EXPECT_EQ(ledgerWaits(), waits) << "the frame's end showed the handles free";
  // Without a frame's end the driver is waited for, once.
  ledgerGiveBack({Made::Texture, 2});
  ASSERT_TRUE(ledgerTake("createTexture", {Made::Texture, 3}, pool));
  EXPECT_EQ(ledgerWaits(), waits + 1);
  // A replacement needs room beside what it replaces until the driver has destroyed that.
  EXPECT_FALSE(ledgerTake("createTexture", {Made::Texture, 3}, pool));
  EXPECT_EQ(ledgerWaits(), waits + 1);

  init();
  EXPECT_EQ(ledgerHeld().largeHandles, 0u) << "a new engine counts again";
}

// A full scene that remakes one mesh a frame, with room for two meshes: while the driver keeps up
// with the frames, what each destroyed mesh held is found free at the next frame, and nothing
// ever waits on the driver for it.
TEST_F(LedgerTest, AFullSceneRemakingAMeshEachFrameNeverWaitsForTheDriver) {
  const SceneId scene = createScene();
  attachCameraToScene(scene, createEntity());
  openScene(scene);
  createSwapChainHeadless(16, 16);
  setViewport(16, 16);
  const std::vector<uint8_t> package = test::readResource("test_unlit.filamat");
  const MaterialInstanceId material = createMaterialInstance(createMaterial(package.data(), package.size()));
  // Room for two meshes of frames and of handles left.
  const EngineCost mesh = costOf(Made::Mesh);
  const EngineCost held = ledgerHeld();
  ASSERT_TRUE(ledgerTake("setMesh", {Made::Mesh, 1u << 30},
                         {.smallHandles = kEngineBounds.smallHandles - held.smallHandles - 2 * mesh.smallHandles,
                          .frameBytes = kEngineBounds.frameBytes - held.frameBytes - 2 * mesh.frameBytes}));
  const float positions[] = {0, 0, -2, 1, 0, -2, 0, 1, -2};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[] = {0, 0, 1, 0, 0, 1};
  const uint16_t indices[] = {0, 1, 2};
  const uint64_t waits = ledgerWaits();
  EntityId last = 0;
  int64_t time = 1000;
  for (int frame = 0; frame < 300; ++frame) {
    const EntityId entity = createEntity();
    addEntityToScene(scene, entity);
    createMesh(entity, material, positions, normals, indices, uvs, 3, 3, 0);
    ASSERT_TRUE(hasMesh(entity)) << frame;
    if (last != 0) destroyEntity(last);
    last = entity;
    updateFrame(time += 16);
    ASSERT_TRUE(beginFrame()) << frame;
    render(time);
    layer().engine->flushAndWait();  // the driver keeps up, unknown to the ledger
  }
  EXPECT_EQ(ledgerWaits(), waits);
}

// Each refusal of one method counts; its line comes at once the first time, then at most once a
// second with the count so far. Other methods have lines of their own.
TEST_F(LedgerTest, RefusalsPrintTheirFirstLineAtOnceThenOneASecondWithTheirCount) {
  const EngineCost all = {.entities = kEngineBounds.entities + 1};
  testing::internal::CaptureStdout();
  for (uint64_t i = 0; i < 20000; ++i) EXPECT_FALSE(ledgerTake("createEntity", {Made::Entity, i}, all));
  EXPECT_FALSE(ledgerTake("setMesh", {Made::Mesh, 1}, all));
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_FALSE(ledgerTake("createEntity", {Made::Entity, 1}, all));
  EXPECT_FALSE(ledgerTake("clone", {Made::Clone, 1}, all));
  const std::string lines = testing::internal::GetCapturedStdout();
  const std::string why = "it needs 120001 entities, the engine holds " + std::to_string(ledgerHeld().entities) +
                          ", and may hold 120000";
  EXPECT_EQ(linesOf(lines, "[creator-gl] createEntity refused: "), 2u) << lines;
  EXPECT_NE(lines.find("[creator-gl] createEntity refused: " + why + "\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("[creator-gl] createEntity refused: " + why + " (20001 refused so far)\n"), std::string::npos)
      << lines;
  EXPECT_EQ(linesOf(lines, "[creator-gl] setMesh refused: "), 1u) << lines;
  EXPECT_EQ(linesOf(lines, "[GLB] clone refused: " + why + "\n"), 1u) << lines;
}

// Scripts' objects ask first: a scene, an entity, a texture and a material instance each take
// their share, and an entity destroyed gives its own back.
TEST_F(LedgerTest, ScriptsObjectsTakeTheirShareAndDestroyedEntitiesGiveItBack) {
  const EngineCost before = ledgerHeld();
  createScene();
  EXPECT_GT(ledgerHeld().mediumHandles, before.mediumHandles);
  const EngineCost withScene = ledgerHeld();
  const EntityId entity = createEntity();
  ASSERT_NE(entity, 0u);
  EXPECT_EQ(ledgerHeld().entities, withScene.entities + 1);
  destroyEntity(entity);
  EXPECT_EQ(ledgerHeld().entities, withScene.entities);
  const uint8_t white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(tryCreateTextureFromRGBA(white, 4, 1, 1).has_value());
  EXPECT_EQ(ledgerHeld().largeHandles, withScene.largeHandles + 1);
}

// A replaced skybox or image-based light holds its scene's one share; the same colour again makes
// nothing.
TEST_F(LedgerTest, ReplacementsHoldOneShareAndTheSameSkyboxColourMakesNothing) {
  const SceneId scene = createScene();
  const std::vector<uint8_t> ibl = test::readResource("ibl.ktx");
  createIblLight(scene, ibl.data(), static_cast<int32_t>(ibl.size()), 30000);
  setSkybox(scene, 0x102030);
  const EngineCost held = ledgerHeld();
  for (uint32_t i = 0; i < 200; ++i) {
    setSkybox(scene, 0x102030 + i % 2);
    createIblLight(scene, ibl.data(), static_cast<int32_t>(ibl.size()), 30000);
  }
  EXPECT_EQ(ledgerHeld().entities, held.entities);
  EXPECT_EQ(ledgerHeld().largeHandles, held.largeHandles);
  EXPECT_EQ(ledgerHeld().frameBytes, held.frameBytes);
  const filament::Skybox* skybox = layer().scenes[scene]->skybox;
  setSkybox(scene, 0x102031);
  EXPECT_EQ(layer().scenes[scene]->skybox, skybox) << "the colour it has";
  setSkybox(scene, 0xFF102031);
  EXPECT_EQ(layer().scenes[scene]->skybox, skybox) << "the colour it has, with bits past 0xRRGGBB";
  setSkybox(scene, 0x102030);
  EXPECT_NE(layer().scenes[scene]->skybox, skybox);
}

}  // namespace
}  // namespace creator3d
