// The engine's ledger on the no-op backend: a cost past the room is refused with what, the count
// and the limit; what is held under a key comes back; a new engine starts a new count.
#include "engine_ledger.h"
#include "layer_fixture.h"

#include <cstdint>

namespace creator3d {
namespace {

using LedgerTest = test::NoopLayer;

TEST_F(LedgerTest, ACostPastTheRoomIsNamedWithTheCountAndTheLimit) {
  const uint64_t held = ledgerHeld().smallHandles;
  const uint64_t left = kEngineBounds.smallHandles - held;
  EXPECT_EQ(ledgerFault({.smallHandles = left}), std::nullopt) << "exactly full";
  ledgerHold({.smallHandles = left - 2});
  EXPECT_EQ(ledgerFault({.smallHandles = 3}),
            "it needs 3 index and attribute buffers, the engine holds 7678, and may hold 7680");
  EXPECT_FALSE(ledgerTake("setMesh", {.smallHandles = 3}));
  EXPECT_TRUE(ledgerTake("setMesh", {.smallHandles = 2}));
  EXPECT_EQ(ledgerFault({.entities = 130000}), "it needs 130000 entities, the engine holds " +
                                                   std::to_string(ledgerHeld().entities) + ", and may hold 120000");
  EXPECT_EQ(ledgerFault({.loadBytes = 3u << 20}),
            "loading it would record 3072 KiB of engine commands, past the 2048 KiB one load may");
  EXPECT_TRUE(ledgerFault({.largeHandles = UINT64_MAX}).has_value()) << "no wrapping";
}

TEST_F(LedgerTest, AFramePastItsBytesIsRefused) {
  const uint64_t left = kEngineBounds.frameBytes - ledgerHeld().frameBytes;
  ledgerHold({.frameBytes = left - 1024});
  EXPECT_EQ(ledgerFault({.frameBytes = 16 << 10}),
            "each frame would record 16 KiB more for it, the engine's frames record 767 KiB, and a frame may "
            "record 768 KiB");
  EXPECT_EQ(ledgerFault({.frameBytes = 1024}), std::nullopt);
}

TEST_F(LedgerTest, WhatAKeyHoldsComesBackAndANewEngineCountsAgain) {
  const EngineCost before = ledgerHeld();
  const EngineCost mesh = {.smallHandles = 2, .mediumHandles = 2, .largeHandles = 1, .frameBytes = 384};
  ASSERT_TRUE(ledgerTakeFor("setMesh", LedgerKind::Mesh, 7, mesh));
  ASSERT_TRUE(ledgerTakeFor("setMesh", LedgerKind::Mesh, 7, mesh)) << "in place of the mesh before";
  EXPECT_EQ(ledgerHeld().smallHandles, before.smallHandles + 2);
  EXPECT_EQ(ledgerHeld().frameBytes, before.frameBytes + 384);
  ledgerGiveBack(LedgerKind::Mesh, 7);
  ledgerGiveBack(LedgerKind::Mesh, 7);
  EXPECT_EQ(ledgerHeld().smallHandles, before.smallHandles);
  EXPECT_EQ(ledgerHeld().largeHandles, before.largeHandles);
  ledgerHold({.largeHandles = 5000});
  init();
  EXPECT_LT(ledgerHeld().largeHandles, 5000u);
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

}  // namespace
}  // namespace creator3d
