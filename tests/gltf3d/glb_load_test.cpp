// Loading GLB models into the layer: instances under their roots, names, clones, membership,
// culling, the animation list, refused bytes and dropped images.
#include "glb_layer.h"

#include "glb_damage.h"
#include "glb_hostile.h"
#include "glb/glb_document.h"
#include "glb/glb_state.h"

#include <filament/Engine.h>
#include <filament/Scene.h>
#include <gltfio/FilamentInstance.h>
#include <utils/EntityManager.h>

#include <cstring>
#include <memory>

namespace creator3d::test {
namespace {

using gltf_fixture::Animation;
using gltf_fixture::Image;
using gltf_fixture::Model;

std::string nameOf(EntityId entity) {
  std::unique_ptr<char[]> name(getName(entity));
  return name ? std::string(name.get()) : std::string();
}

// The list buffer as (duration, name bytes) pairs.
std::vector<std::pair<float, std::string>> animationList(EntityId root) {
  const uint16_t count = getGlbAnimationsCount(root);
  std::vector<uint8_t> buffer(size_t{count} * 260, 0);
  getGlbAnimations(root, count, buffer.data());
  std::vector<std::pair<float, std::string>> list;
  size_t at = 4 * size_t{count};
  for (uint16_t i = 0; i < count; ++i) {
    float duration = 0;
    std::memcpy(&duration, &buffer[4 * i], 4);
    const size_t length = buffer[at++];
    list.emplace_back(duration, std::string(reinterpret_cast<const char*>(&buffer[at]), length));
    at += length;
  }
  return list;
}

using GlbLoad = GlbLayer;

TEST_F(GlbLoad, LoadsAnInstanceUnderItsRootWithNodeNames) {
  const EntityId root = load({.nodes = 3});
  ASSERT_NE(root, 0u);
  EXPECT_EQ(getChildCount(root), 1u);
  const EntityId node0 = getChild(root, 0);
  EXPECT_EQ(nameOf(node0), "node0");
  EXPECT_EQ(nameOf(getChild(getChild(node0, 0), 0)), "node2");
  // In no scene until the script adds it; then every entity of the instance is drawn.
  EXPECT_FALSE(layer().scenes[scene]->scene->hasEntity(toEntity(root)));
  addEntityToScene(scene, root);
  filament::Scene& drawn = *layer().scenes[scene]->scene;
  EXPECT_TRUE(drawn.hasEntity(toEntity(root)));
  EXPECT_TRUE(drawn.hasEntity(toEntity(node0)));
  EXPECT_TRUE(drawn.hasEntity(toEntity(getChild(getChild(node0, 0), 0))));
}

// What loading printed, and its root.
std::pair<EntityId, std::string> loadPrinting(const uint8_t* bytes, int32_t length) {
  testing::internal::CaptureStdout();
  const EntityId root = loadGlb(bytes, length);
  return {root, testing::internal::GetCapturedStdout()};
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(GlbLoad, RefusesWhatIsNotALoadableGlb) {
  std::vector<uint8_t> junk(4096);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 131 + 7);
  EXPECT_EQ(loadGlb(junk.data(), static_cast<int32_t>(junk.size())), 0u);
  std::vector<uint8_t> glb = gltf_fixture::build({});
  for (const int32_t length : {0, -5}) {
    const auto [root, printed] = loadPrinting(glb.data(), length);
    EXPECT_EQ(root, 0u);
    EXPECT_EQ(printed, "[GLB] model refused: no bytes\n");
  }
  EXPECT_EQ(loadPrinting(nullptr, 100).second, "[GLB] model refused: no bytes\n");
  // Cut short: the header's length runs past the bytes.
  EXPECT_EQ(loadGlb(glb.data(), static_cast<int32_t>(glb.size() - 9)), 0u);
  // A JSON chunk that is not JSON.
  std::vector<uint8_t> broken = glb;
  std::memset(&broken[20], '{', 8);
  EXPECT_EQ(loadGlb(broken.data(), static_cast<int32_t>(broken.size())), 0u);
  // A buffer naming a file outside the GLB is never read.
  EXPECT_EQ(load({.externalBuffer = true}), 0u);
  EXPECT_TRUE(glbState().glbAssetsVec.empty());
  EXPECT_NE(load({}), 0u);
}

TEST_F(GlbLoad, DocumentsNamingRangesPastTheirDataLoadNothingAndSoundOnesStillAnimate) {
  for (const gltf_fixture::Damage& damage : gltf_fixture::refusedDamage()) {
    EXPECT_EQ(load(damage.model), 0u) << damage.name;
  }
  EXPECT_TRUE(glbState().glbAssetsVec.empty());
  EXPECT_TRUE(glbState().glbInstances.empty());
  EXPECT_TRUE(glbState().glbLiving.empty());
  for (const gltf_fixture::Damage& oddity : gltf_fixture::soundOddities()) {
    const EntityId root = load(oddity.model);
    ASSERT_NE(root, 0u) << oddity.name;
    addEntityToScene(scene, root);
    setAnimation(root, true, 0, 1);
    applyGlbAnimations(0.25f);
    EXPECT_NEAR(getAnimationTime(root), 0.25f, 1e-5) << oddity.name;
    EXPECT_NEAR(poseX(root), 0.25f, 1e-5) << oddity.name;
    EXPECT_NE(cloneEntity(root), 0u) << oddity.name;
  }
  EXPECT_EQ(glbState().glbAssetsVec.size(), gltf_fixture::soundOddities().size());
}

// Times without a view of their own ended the process in the animator's constructor.
TEST_F(GlbLoad, AnimationKeysWithoutAViewOfTheirOwnPlayOrAreRefusedWithTheirLine) {
  for (const gltf_fixture::AnimationKeys& keys : gltf_fixture::animationKeysWithoutViews()) {
    const std::vector<uint8_t> glb = gltf_fixture::build(keys.damage.model);
    const auto [root, printed] = loadPrinting(glb.data(), static_cast<int32_t>(glb.size()));
    const std::string& name = keys.damage.name;
    if (!keys.damage.reason.empty()) {
      EXPECT_EQ(root, 0u) << name;
      EXPECT_EQ(printed, "[GLB] model refused: " + keys.damage.reason + "\n") << name;
      continue;
    }
    ASSERT_NE(root, 0u) << name;
    EXPECT_EQ(printed, "") << name;
    addEntityToScene(scene, root);
    setAnimation(root, true, 0, 1);
    EXPECT_EQ(animationList(root).at(0).first, keys.duration) << name;
    if (keys.duration == 0) continue;  // it completes at once, at its last key's pose
    applyGlbAnimations(0.25f);
    EXPECT_NEAR(getAnimationTime(root), 0.25f, 1e-5) << name;
    EXPECT_NEAR(poseX(root), keys.poseAtQuarter, 1e-5) << name;
  }
}

TEST_F(GlbLoad, NothingWithoutGlbSupport) {
  destroyGlbResources();
  EXPECT_FALSE(hasGlbSupport());
  const std::vector<uint8_t> glb = gltf_fixture::build({});
  const auto [root, printed] = loadPrinting(glb.data(), static_cast<int32_t>(glb.size()));
  EXPECT_EQ(root, 0u);
  EXPECT_EQ(printed, "[GLB] model refused: no glTF support (createEngine without \"uberarchive\")\n");
}

TEST_F(GlbLoad, EveryRefusalPrintsItsOneLineAndKeepsNothing) {
  for (const gltf_fixture::RefusedFile& file : gltf_fixture::refusedFiles()) {
    const auto [root, printed] = loadPrinting(file.bytes.data(), static_cast<int32_t>(file.bytes.size()));
    EXPECT_EQ(root, 0u) << file.name;
    EXPECT_NE(printed.find("[GLB] model refused: " + file.reason + "\n"), std::string::npos) << file.name << ": " << printed;
    EXPECT_EQ(countOf(printed, "[GLB]"), 1u) << file.name << ": " << printed;
  }
  EXPECT_TRUE(glbState().glbAssetsVec.empty());
  EXPECT_TRUE(glbState().glbInstances.empty());
  EXPECT_TRUE(glbState().glbLiving.empty());
}

// Each of these ended the process inside the loader, or loaded drawing nothing, before the
// document was made into one it takes.
TEST_F(GlbLoad, SoundDocumentsTheLoaderCannotTakeAsTheyAreLoadAndClone) {
  for (const gltf_fixture::Damage& oddity : gltf_fixture::repairedOddities()) {
    const EntityId root = load(oddity.model);
    ASSERT_NE(root, 0u) << oddity.name;
    addEntityToScene(scene, root);
    EXPECT_NE(getChildCount(root), 0u) << oddity.name;
    EXPECT_NE(cloneEntity(root), 0u) << oddity.name;
  }
  EXPECT_EQ(glbState().glbAssetsVec.size(), gltf_fixture::repairedOddities().size());
}

TEST_F(GlbLoad, ImagesThatAreNotDecodablePngOrJpegAreDroppedBeforeTheLoader) {
  const std::string line = "[GLB] 1 image not PNG or JPEG dropped: the model draws with its material factors\n";
  struct Case {
    Image image;
    size_t dropped;
  } cases[] = {{Image::Png, 0}, {Image::Jpeg, 0}, {Image::Ktx2, 1}, {Image::BrokenPng, 1}, {Image::ExternalUri, 1}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> glb = gltf_fixture::build({.image = c.image});
    const std::optional<GlbDocument> prepared = prepareGlb(glb);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->droppedImages, c.dropped) << static_cast<int>(c.image);
    EXPECT_EQ(prepared->images.size(), 1 - c.dropped) << static_cast<int>(c.image);
    if (c.dropped == 0) {
      EXPECT_EQ(prepared->bytes, glb);
    }
    // Every such model loads, clones and joins a scene; a dropped image says so in one line (a
    // PNG whose header reads well but whose pixels are cut off too), and the loader decodes no
    // image again: it takes the check's pixels.
    const GlbLoaderDecodes before = glbLoaderDecodes();
    const auto [root, printed] = loadPrinting(glb.data(), static_cast<int32_t>(glb.size()));
    ASSERT_NE(root, 0u) << static_cast<int>(c.image);
    EXPECT_EQ(printed, c.dropped == 1 ? line : "") << static_cast<int>(c.image);
    const GlbLoaderDecodes after = glbLoaderDecodes();
    EXPECT_EQ(after.handedOver - before.handedOver, 1 - c.dropped) << static_cast<int>(c.image);
    EXPECT_EQ(after.decodedByLoader, before.decodedByLoader) << static_cast<int>(c.image);
    addEntityToScene(scene, root);
    EXPECT_NE(cloneEntity(root), 0u);
  }
}

TEST_F(GlbLoad, SharedBytesAreKeptWithoutACopy) {
  GlbState& glb = glbState();
  const auto sourceOf = [&glb](EntityId root) { return glb.glbLiving.at(glb.glbAssets.at(root)).source; };
  const auto plain = std::make_shared<const std::vector<uint8_t>>(gltf_fixture::build({.image = Image::Png}));
  const EntityId root = loadGlbShared(plain);
  ASSERT_NE(root, 0u);
  EXPECT_EQ(sourceOf(root).bytes, plain);
  EXPECT_TRUE(sourceOf(root).prepared);
  const EntityId clone = cloneEntity(root);
  ASSERT_NE(clone, 0u);
  EXPECT_EQ(sourceOf(clone).bytes, plain);
  // A model the loader takes changed keeps the bytes it was given, and its clones are prepared
  // from them again; one followed by more bytes than it declares keeps them, naming its own.
  const auto changed = std::make_shared<const std::vector<uint8_t>>(gltf_fixture::build({.image = Image::Ktx2}));
  testing::internal::CaptureStdout();
  const EntityId dropped = loadGlbShared(changed);
  ASSERT_NE(dropped, 0u);
  EXPECT_EQ(sourceOf(dropped).bytes, changed);
  EXPECT_FALSE(sourceOf(dropped).prepared);
  const EntityId changedClone = cloneEntity(dropped);
  ASSERT_NE(changedClone, 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[GLB] 1 image not PNG or JPEG dropped: the model draws with its material factors\n")
      << "the clone repeats no line";
  EXPECT_EQ(getChildCount(changedClone), getChildCount(dropped));
  std::vector<uint8_t> padded = *plain;
  padded.resize(padded.size() + 64, 0xEE);
  const auto paddedBytes = std::make_shared<const std::vector<uint8_t>>(padded);
  const EntityId trimmed = loadGlbShared(paddedBytes);
  ASSERT_NE(trimmed, 0u);
  EXPECT_EQ(sourceOf(trimmed).bytes, paddedBytes);
  EXPECT_EQ(sourceOf(trimmed).length, plain->size());
  EXPECT_NE(cloneEntity(trimmed), 0u);
  EXPECT_EQ(loadPrinting(nullptr, 0).second, "[GLB] model refused: no bytes\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(loadGlbShared(std::make_shared<const std::vector<uint8_t>>()), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GLB] model refused: no bytes\n");
}

// The check refuses what makes the engine panic inside the loader; should a panic still be
// caught there, what the load made goes with it. A skin of 257 joints on a mesh, given straight
// to the loader, makes the engine panic after the model's material instance was made: left
// alive, the teardown aborted ("destroying material ... but 1 instances still alive").
TEST_F(GlbLoad, ALoadTheEnginePanicsInLeavesNothingForTheTeardownToAbortOn) {
  const std::vector<uint8_t> glb = gltf_fixture::skinOfJoints(257);
  GlbSource source;
  source.bytes = std::make_shared<const std::vector<uint8_t>>(glb);
  source.length = glb.size();
  const std::optional<LedgerKey> key = takeGlbRoom(Made::Model, {});
  ASSERT_TRUE(key.has_value());
  testing::internal::CaptureStdout();
  const LoadedInstance loaded = loadPreparedGlb(glb, source, *key, "[GLB] model refused: ");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded.root, 0u);
  EXPECT_NE(printed.find("[GLB] model refused: the glTF loader failed"), std::string::npos) << printed;
  EXPECT_TRUE(glbState().glbLiving.empty());
  // A model that loads after it, and the teardown with both.
  EXPECT_NE(load({}), 0u);
  destroyEngine();
  EXPECT_FALSE(hasGlbSupport());
}

TEST_F(GlbLoad, ClonesAreNewInstancesInTheFirstSceneDrawingTheSource) {
  const EntityId root = load({.nodes = 2, .animations = {{"Walk", 1}}});
  ASSERT_NE(root, 0u);
  const SceneId other = createScene();
  addEntityToScene(other, root);
  const float moved[3] = {1, 2, 3};
  setPosition(root, moved[0], moved[1], moved[2]);
  const EntityId clone = cloneEntity(root);
  ASSERT_NE(clone, 0u);
  EXPECT_NE(clone, root);
  EXPECT_EQ(cloneGlb(getChild(root, 0)), 0u) << "a node is no loaded root";
  EXPECT_EQ(cloneGlb(12345), 0u);
  filament::Scene& drawn = *layer().scenes[other]->scene;
  EXPECT_TRUE(drawn.hasEntity(toEntity(clone)));
  EXPECT_TRUE(drawn.hasEntity(toEntity(getChild(clone, 0))));
  EXPECT_TRUE(drawn.hasEntity(toEntity(getChild(getChild(clone, 0), 0))));
  EXPECT_FALSE(layer().scenes[scene]->scene->hasEntity(toEntity(clone)));
  float position[3];
  getWorldPosition(clone, position);
  EXPECT_EQ(position[0], 1);
  EXPECT_EQ(position[2], 3);
  EXPECT_EQ(nameOf(getChild(clone, 0)), "node0");
  EXPECT_EQ(getGlbAnimationsCount(clone), 1u);
  EXPECT_EQ(glbState().glbAssetsVec.size(), 1u) << "clones add no asset";
  // A clone of a clone is another instance of the same asset.
  EXPECT_NE(cloneEntity(clone), 0u);
}

TEST_F(GlbLoad, AnimationListHoldsDurationsAndNamesCutByTheModulo) {
  std::string euro;
  for (int i = 0; i < 100; ++i) euro += "\u20AC";  // 300 bytes
  const EntityId root = load({.animations = {{"Walk", 1.5f},
                                             {"Run", 0.75f},
                                             {std::string(300, 'a'), 1},
                                             {std::string(256, 'b'), 2},
                                             {euro, 3},
                                             {"", 0.5f}}});
  const auto list = animationList(root);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], std::make_pair(1.5f, std::string("Walk")));
  EXPECT_EQ(list[1], std::make_pair(0.75f, std::string("Run")));
  EXPECT_EQ(list[2].second, std::string(44, 'a')) << "300 modulo 256";
  EXPECT_EQ(list[3].second, "") << "256 modulo 256";
  EXPECT_EQ(list[4].second, euro.substr(0, 44)) << "cut inside a character";
  EXPECT_EQ(list[5].second, "");
  EXPECT_EQ(list[5].first, 0.5f);
  EXPECT_EQ(getGlbAnimationsCount(load({})), 0u);
  EXPECT_EQ(getGlbAnimationsCount(getChild(root, 0)), 0u);
  EXPECT_EQ(getGlbAnimationsCount(0), 0u);
}

TEST_F(GlbLoad, DestroyingARootDropsItsInstanceAndRecords) {
  const EntityId root = load({.nodes = 2, .animations = {{"Walk", 1}}});
  addEntityToScene(scene, root);
  setAnimation(root, true, 0, 1);
  ASSERT_EQ(layer().scenes[scene]->animations.count(root), 1u);
  destroyEntity(root);
  EXPECT_EQ(layer().scenes[scene]->animations.count(root), 0u);
  EXPECT_EQ(glbInstanceOf(root), nullptr);
  EXPECT_EQ(cloneGlb(root), 0u);
  EXPECT_EQ(getGlbAnimationsCount(root), 0u);
  setAnimation(root, true, 0, 1);
  EXPECT_TRUE(layer().scenes[scene]->animations.empty());
  applyGlbAnimations(0.05f);
  // The model went with its root.
  EXPECT_TRUE(glbState().glbAssetsVec.empty());
  EXPECT_TRUE(glbState().glbLiving.empty());
  destroyEngine();
  EXPECT_FALSE(hasGlbSupport());
}

}  // namespace
}  // namespace creator3d::test

namespace creator3d::test {
namespace {

bool sameHeld(const EngineCost& a, const EngineCost& b) {
  return a.entities == b.entities && a.smallHandles == b.smallHandles && a.mediumHandles == b.mediumHandles &&
         a.largeHandles == b.largeHandles && a.frameBytes == b.frameBytes;
}

// A model lives while any of its entities does: a node moved under another entity keeps it, and
// its room, after its root went; a node taken out of every parent can still be named and
// destroyed; the model goes with the last of them and gives back all it held.
TEST_F(GlbLoad, AModelGoesWithItsLastEntityAndGivesItsRoomBack) {
  const EntityId keeper = createEntity();
  const EngineCost before = ledgerHeld();
  const EntityId root = load({.nodes = 3, .animations = {{"Walk", 1}}});
  ASSERT_NE(root, 0u);
  addEntityToScene(scene, root);
  setAnimation(root, true, 0, 1);
  const EntityId first = getChild(root, 0);
  const EntityId last = getChild(getChild(first, 0), 0);
  ASSERT_NE(last, 0u);
  setParent(last, keeper, false);
  destroyEntity(root);
  EXPECT_EQ(glbInstanceOf(root), nullptr);
  EXPECT_EQ(glbState().glbLiving.size(), 1u) << "the moved node keeps its model";
  EXPECT_FALSE(sameHeld(ledgerHeld(), before));
  applyGlbAnimations(0.05f);
  EXPECT_EQ(getParent(last), keeper);
  setParentNull(last, true);
  setName(last, "orphan");
  EXPECT_EQ(nameOf(last), "orphan") << "a node out of every parent can still be named";
  destroyEntity(last);
  EXPECT_TRUE(glbState().glbLiving.empty());
  EXPECT_TRUE(glbState().glbNodes.empty());
  EXPECT_TRUE(glbState().glbAssetsVec.empty());
  EXPECT_TRUE(sameHeld(ledgerHeld(), before)) << "the model gave back all it held";
  EXPECT_EQ(getChildCount(keeper), 0u);
  destroyEngine();
  EXPECT_FALSE(hasGlbSupport());
}

// gltfio destroys a model's entities by their numbers when the model goes. A node destroyed long
// before may carry a number the entity manager has handed out again by then (an entity's
// generation wraps after 256 uses of its slot): that entity stays.
TEST_F(GlbLoad, ANumberHandedOutAgainDoesNotGoWithTheModelItsNodeWasOf) {
  const EntityId root = load({.nodes = 3});
  const EntityId node = getChild(getChild(root, 0), 0);
  ASSERT_NE(node, 0u);
  destroyEntity(node);
  utils::EntityManager& manager = utils::EntityManager::get();
  utils::Entity twin;
  for (int i = 0; i < 4000000 && twin.isNull(); ++i) {
    const utils::Entity made = manager.create();
    if (made.getId() == node) {
      twin = made;
    } else {
      manager.destroy(made);
    }
  }
  ASSERT_FALSE(twin.isNull()) << "the node's number never came back";
  destroyEntity(root);
  EXPECT_TRUE(glbState().glbLiving.empty());
  EXPECT_TRUE(manager.isAlive(twin));
  manager.destroy(twin);
}

// A clone is an asset of its own: it outlives its source, clones again, and never hangs below
// anything of its source's.
TEST_F(GlbLoad, AClonePlaysOnAfterItsSourceWentAndClonesAgain) {
  const EngineCost before = ledgerHeld();
  const EntityId root = load({.nodes = 2, .animations = {{"Walk", 1}}});
  const EntityId clone = cloneEntity(root);
  ASSERT_NE(clone, 0u);
  EXPECT_NE(getParent(clone), getParent(root));
  destroyEntity(root);
  EXPECT_EQ(getGlbAnimationsCount(clone), 1u);
  addEntityToScene(scene, clone);
  setAnimation(clone, true, 0, 1);
  applyGlbAnimations(0.05f);
  EXPECT_GT(getAnimationTime(clone), 0.0f);
  const EntityId again = cloneEntity(clone);
  ASSERT_NE(again, 0u);
  EXPECT_TRUE(layer().scenes[scene]->scene->hasEntity(toEntity(again)));
  destroyEntity(clone);
  destroyEntity(again);
  EXPECT_TRUE(glbState().glbLiving.empty());
  EXPECT_TRUE(glbState().cloneAssets.empty());
  EXPECT_TRUE(sameHeld(ledgerHeld(), before));
}

}  // namespace
}  // namespace creator3d::test
