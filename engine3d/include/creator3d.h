#pragma once
// The 3D layer: flat, process-wide functions over one Filament engine. Ids are uint32 indexes
// into append-only tables; entities are Filament entity ids. Everything runs on the main thread.
//
// Without an engine (never created, or its creation failed) every function that needs one does
// nothing and answers 0, false or zeros.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace creator3d {

using EntityId = uint32_t;
using SceneId = uint32_t;

// A per-frame callback of the script bridge, given the frame's elapsed seconds.
using UpdateFunc = void (*)(float dt);

// ---- Engine and frame ----------------------------------------------------------------------

// Builds the engine (an existing one is destroyed first). The backend is OpenGL, or Filament's
// no-op backend when VANTREL_3D_BACKEND=noop. Without a display, or when creation fails, prints
// "[creator-gl] ERROR: Filament Engine creation failed (GPU/driver unavailable)" and leaves the
// layer without an engine.
void init();
void destroyEngine();
bool hasEngine();
// At the process's end: the layer lets go of its engine without destroying it, so that the end
// does not wait for Filament's driver (a frame or shaders still in work) and its GL teardown;
// the process's end frees it. The process must then end without running static destructors.
void abandonEngine();

// A swap chain on a native window, or an off-screen one of the given pixel size, each with a
// new renderer that clears to transparent black; the previous pair is destroyed.
void createSwapChain(void* nativeWindow);
void createSwapChainHeadless(uint32_t width, uint32_t height);
void destroySwapChain();

// Begins a frame on the current swap chain; false means this frame is skipped.
bool beginFrame();
void setUpdateFuncs(UpdateFunc early, UpdateFunc late);
// The per-frame update at time t (ms), only while a scene is open.
void updateFrame(int64_t timeMs);
// Renders the open scene (updating first when updateFrame has not run this frame) and ends the
// frame. Called only after a true beginFrame. Colours reach the swap chain sRGB-encoded, also
// where post-processing is off (software GL: the layer's own final pass encodes them). A callback
// of the update that closes or replaces the scene or builds a new engine ends the frame there.
void render(int64_t timeMs);
// Draws a scene once on a hidden target so that its shaders are built; true when started.
bool warmScene(SceneId scene);
// True once no warm-up is pending.
bool warmSceneReady();
// Renders the open scene and reads its viewport back into destination (width x height x 4
// bytes, RGBA, rows from the bottom of the image up). The bytes land once the engine has
// finished the frame; called only after a true beginFrame.
void render_to_offscreen(int64_t timeMs, uint8_t* destination);
bool creatorHasPhysics();
// Called on the main thread once a read-back's bytes have landed (while the engine pumps its
// callbacks: in a later beginFrame, landFinishedWork or finishPendingWork).
using ReadBackDone = void (*)(void* user);
// render(), and before the frame ends a read-back of width x height pixels of the swap chain into
// destination (RGBA, top row first), which must stay alive until done(user) runs. False, with no
// read-back queued and done never called, when no scene is open or nothing is asked for.
bool renderReadBack(int64_t timeMs, uint8_t* destination, uint32_t width, uint32_t height, ReadBackDone done,
                    void* user);

// A count that moves on with everything that may change what the next render draws: each
// script call that changes the scene (the bridge notes them), and within the layer running glTF
// animations, visible particle emitters, bodies and characters that moved an entity, texture
// uploads (video frames included), swap chains, viewport and density. While it stands still a
// render would draw the picture the last one drew. It only grows, across engines too.
uint64_t frameChangeCount();
void noteFrameChange();
// Whether the next update would change something by time alone while a scene is open: a body
// awake or moving (or not yet shown at rest), a playing glTF animation, live particles, contact
// events waiting. The script's update callbacks are the bridge's to know. False without an
// engine or an open scene. The answer is kept between the changes that may alter it, so asking
// costs next to nothing whatever the size of the scene.
bool advancesWithTime();
// The next update measures no time (dt 0), as the first one does: for a driver whose frames
// stopped while nothing advanced, so that the world does not take the pause as a stall.
void restartFrameClock();

// What the engine holds of its bounded resources (entities, the GL backend's three handle pools,
// the bytes each frame records), and how often a creation waited on the driver for room; all
// zeros without an engine. For tests and tools.
struct EngineHeld {
  uint64_t entities = 0;
  uint64_t smallHandles = 0;
  uint64_t mediumHandles = 0;
  uint64_t largeHandles = 0;
  uint64_t frameBytes = 0;
  uint64_t waits = 0;
};
EngineHeld engineHeld();

// ---- Scenes, cameras, lights ---------------------------------------------------------------

SceneId createScene();
void openScene(SceneId scene);
void closeScene();
// The open scene's id; false when none is open.
bool currentSceneId(SceneId* out);
uint32_t sceneCount();

void setViewport(uint32_t width, uint32_t height);
void setDensityGL(float x, float y);

void attachCameraToScene(SceneId scene, EntityId entity);
void setCameraProjection(SceneId scene, float fov, float near, float far);
// Degrees: vertical for direction 0, horizontal otherwise; 0 without a camera.
float getCameraFov(SceneId scene, uint8_t direction);
// World direction of the ray through a view point (points, origin top left); zeros without a
// camera.
void getCameraViewDirection(SceneId scene, float x, float y, float* out3);
// The projection scale last published to the materials.
float projectionScale();

void setMultiSampleAntiAliasing(SceneId scene, bool enabled, uint8_t sampleCount);
void setBloomOptions(SceneId scene, bool enabled, float strength, uint8_t quality);
void setSkybox(SceneId scene, uint32_t rgb);
void createIblLight(SceneId scene, const uint8_t* ktx, int32_t length, float intensity);
void createSunLight(EntityId entity, float dirX, float dirY, float dirZ, float intensity, uint32_t rgb,
                    uint8_t shadowQuality);

void addEntityToScene(SceneId scene, EntityId entity);
void removeEntityFromScene(SceneId scene, EntityId entity);

// ---- Frame state for headless drivers -------------------------------------------------------

bool hasSwapChain();
// The drawable size last given to setViewport (0 x 0 until then).
void viewportSize(uint32_t* width, uint32_t* height);
// Blocks until the engine has executed every command so far, read-backs included.
void finishPendingWork();
// Hands the commands queued so far to the engine's driver thread and lands the read-backs it has
// finished, without waiting for the rest: for drivers of frames that must not hold the main
// thread while the driver builds shaders or draws.
void landFinishedWork();
// Sets the current swap chain and renderer aside, with the viewport and density, so that an
// off-screen pair can be used for a while; the layer then has no swap chain. Only one pair is
// kept: a second call while one is set aside does nothing and answers false.
bool setSwapChainAside();
// Destroys the current pair and makes the set-aside one current again with its viewport and
// density; without a set-aside pair the current one stays.
void restoreSwapChain();

// ---- Entities, hierarchy, transforms, visibility ---------------------------------------------
// Scripts name only their own entities: those made by createEntity (clones included), what hangs
// below them, and loaded glTF instances. Any other id (one that names nothing, or an entity that
// Filament or the layer made for its own use) names nothing, here and in every function below
// that takes an entity: calls on it do nothing and answer 0, false or leave the output untouched.

// A traversal callback, given each descendant in turn.
using TraverseFunc = void (*)(EntityId entity);

EntityId createEntity();
EntityId cloneEntity(EntityId entity);
// Destroys the entity and its transform subtree, with their records in every scene.
void destroyEntity(EntityId entity);
// A fresh copy of the entity's name (free it with delete[]), or null when it has none.
char* getName(EntityId entity);
void setName(EntityId entity, const char* name);

// Refuses parent 0, the child itself and any descendant of the child.
void setParent(EntityId child, EntityId parent, bool keepWorld);
void setParentNull(EntityId entity, bool keepWorld);
EntityId getParent(EntityId entity);
uint32_t getChildCount(EntityId entity);
// Children in Filament's order, the newest first; 0 past the end.
EntityId getChild(EntityId entity, uint16_t index);
uint16_t getChildrenIter(EntityId entity, uint32_t* out, uint16_t start, uint16_t max);
// Every descendant, depth first, parents before their children; not the root itself.
void traverse(EntityId root, TraverseFunc fn);

// Matrices are 16 floats column by column, the translation in the last column.
void setMatrix(EntityId entity, const float* in16);
void getMatrix(EntityId entity, float* out16);
void getWorldMatrix(EntityId entity, float* out16);
void getWorldMatrixInverse(EntityId entity, float* out16);
void getWorldPosition(EntityId entity, float* out3);
// World column `axis` (0 x, 1 y, 2 z, 3 translation), not normalised.
void getWorldDirection(EntityId entity, uint8_t axis, float* out3);
// Local edits; non-finite values are refused.
void setPosition(EntityId entity, float x, float y, float z);
void setQuaternion(EntityId entity, float x, float y, float z, float w);
void setScale(EntityId entity, float x, float y, float z);
// Degrees; order 0 XYZ, 1 YXZ, 2 ZXY, 3 ZYX, 4 XZY, 5 YZX (the product of the rotations).
void setEulerAngles(EntityId entity, float x, float y, float z, uint8_t order);

void setVisible(EntityId entity, bool visible);
bool isVisible(EntityId entity);
// Applies the flag to every hidden entity the scene draws, leaving the hidden set alone.
void setVisibleAll(SceneId scene, bool visible);

// ---- Particles -------------------------------------------------------------------------------
// One CPU emitter per entity, kept by the scene that holds the entity and moving with it; the
// frame's update advances the open scene's visible emitters and draws them through a renderable
// on the entity (points, camera-facing quads or a ribbon). Ids that name nothing do nothing.

// An emitter drawn with a material instance of the layer's table; maxParticles 0 means 1000,
// more than 65536 means 65536. An entity that already has one keeps it unchanged.
void createParticleSystem(EntityId entity, uint32_t materialInstance, uint32_t maxParticles);
// Owes the emitter `count` more particles, spawned by the next update within its capacity.
void spawnParticles(EntityId entity, float count);
// Applies a stream of [tag, n, n values] records; refused records print "[particles] ..." lines.
void setParticleSystemConfig(EntityId entity, const float* values, uint32_t count);
// The frame's particle step for the open scene.
void updateParticles(float dt);
// Destroys the emitter's buffers and record; the entity keeps its renderable component.
void destroyParticleSystem(EntityId entity);

// An emitter as the frame left it: particles in array order and in simulation space (world or
// the emitter's own), indexCount as given to the renderable at the last update.
struct ParticleState {
  uint32_t count = 0;
  uint32_t maxParticles = 0;
  uint32_t capacity = 0;
  uint8_t renderMode = 0;
  uint32_t indexCount = 0;
  bool shown = false;
  bool visible = false;
  bool worldSpace = false;
  std::vector<float> positions;   // 3 per particle
  std::vector<float> velocities;  // 3 per particle
  std::vector<float> ages;
};
// False when the entity has no emitter (looked up in the scenes in table order, then among the
// entities in no scene).
bool getParticleState(EntityId entity, ParticleState* out);

// ---- Rigid bodies, shapes, contact events, characters, ray casts ---------------------------
// One process-wide physics world, built with the engine and torn down with it. Units are
// metres, seconds, kilograms; positions and rotations are world space. Ids count from 1 and are
// never reused; 0 means failure. Without an engine every function below except physicsConfigure,
// setPhysicsInterpolation and setPhysicsEventFunc does nothing and answers 0, zeros or ground
// state 3; those three are kept for the world the next engine builds. Non-finite numbers are
// refused: shapes answer 0, setters do nothing, ray casts miss.

using ShapeId = uint32_t;
using BodyId = uint32_t;
using CharacterId = uint32_t;

// Given (entity A, entity B, kind): kind 0 when two bodies start touching, 1 when they part.
using PhysicsEventFunc = void (*)(EntityId entityA, EntityId entityB, int32_t kind);

// Gravity (also for the next world, and kept while no engine exists); a capacity other than 0
// (at most 65,536) is stored and rebuilds a world that has no bodies, dropping its shapes and
// characters.
void physicsConfigure(float gx, float gy, float gz, uint32_t capacity);
// On: poses blended between the last two steps every frame; off: raw poses in frames that stepped.
void setPhysicsInterpolation(bool on);

// Shapes of density 1000. Boxes and cylinders have rounded edges of 0.05 and refuse a half
// extent, half height or radius below it; capsules refuse a radius <= 0 or a negative half
// height; spheres are never refused. Cylinders and capsules stand along y.
ShapeId physicsBuildBox(float hx, float hy, float hz);
ShapeId physicsBuildSphere(float radius);
ShapeId physicsBuildCylinder(float halfHeight, float radius);
ShapeId physicsBuildCapsule(float halfHeight, float radius);
// Forgets the id; bodies and characters built from the shape keep it.
void physicsDestroyShape(ShapeId shape);

// A body on the entity's world pose (its scale is not given to the shape). motionType: 0 static,
// 1 kinematic, 2 dynamic (others answer 0). mass > 0 replaces a dynamic body's 1000 x volume.
// Sensors report contacts without response; query-only bodies are static and found by ray casts
// only. A body past the world's capacity answers 0. The newest body of an entity drives it.
BodyId physicsCreateBody(EntityId entity, ShapeId shape, int32_t motionType, float mass, bool isSensor,
                         bool queryOnly);
BodyId physicsCreateBox(EntityId entity, float hx, float hy, float hz, int32_t motionType, float mass);
BodyId physicsCreateSphere(EntityId entity, float radius, int32_t motionType, float mass);
BodyId physicsCreateCylinder(EntityId entity, float halfHeight, float radius, int32_t motionType, float mass);
void physicsSetPickable(BodyId body, bool pickable);
void physicsSetLinearVelocity(BodyId body, float vx, float vy, float vz);
void physicsGetLinearVelocity(BodyId body, float* out3);
void physicsApplyImpulse(BodyId body, float ix, float iy, float iz);
void physicsSetBodyPosition(BodyId body, float x, float y, float z);
void physicsRemoveBody(BodyId body);
void setPhysicsEventFunc(PhysicsEventFunc callback);

// A controller moved by the velocity it is given (nothing is added to it), stepping up 0.4,
// sticking to floors 0.5 below, climbing slopes up to maxSlopeDegrees (0: 45). It is no body:
// ray casts and bodies pass through it.
CharacterId characterCreate(EntityId entity, ShapeId shape, float maxSlopeDegrees);
void characterDestroy(CharacterId character);
void characterSetVelocity(CharacterId character, float vx, float vy, float vz);
void characterGetVelocity(CharacterId character, float* out3);
// 0 on ground, 1 on steep ground, 2 touching but not supported, 3 in the air (also unknown ids).
int32_t characterGetGroundState(CharacterId character);
void characterSetPosition(CharacterId character, float x, float y, float z);

// The closest pickable body along origin + direction x maxDistance: its entity, and when out7 is
// given the hit point, unit normal and fraction of the ray. A miss answers 0 and leaves out7.
EntityId physicsRaycast(float* out7, float ox, float oy, float oz, float dx, float dy, float dz, float maxDistance);

// ---- glTF assets and animations ----------------------------------------------------------------
// Models come as GLB bytes: everything (buffers, images) must be inside. Only PNG and JPEG images
// are kept; any other image is dropped before the loader sees it and the model draws with its
// material factors. Each load keeps the asset and its first instance under the instance's root
// entity; clones are further instances of the same model with their own animators. Assets stay
// until the engine goes.

// Answers true to keep a finished animation looping, false to stop it.
using AnimationCompleteFunc = bool (*)(EntityId entity, uint16_t animation);

// Sets glTF loading up on the current engine with gltfio's built-in ubershader materials; the
// archive bytes are not read. Torn down with the engine.
void initGlbSupport(const uint8_t* archive, size_t size);
bool hasGlbSupport();
void destroyGlbResources();
// The new instance's root (in no scene yet), or 0 when the bytes do not load, glTF is not set up
// or the engine has no room left for the model beside those loaded since createEngine (a line
// says which).
EntityId loadGlb(const uint8_t* bytes, int32_t length);
// loadGlb on bytes the caller shares and never changes: the model keeps them (for its clones)
// instead of a copy, also when the loader is given them changed. At most INT32_MAX bytes.
EntityId loadGlbShared(std::shared_ptr<const std::vector<uint8_t>> bytes);
// A new instance of a loaded root's model, which takes as much of the engine as a load; 0 for any
// other entity, or when the engine has no room for it (a line says why).
EntityId cloneGlb(EntityId root);
void setGlbCulling(EntityId root, bool enabled);
uint16_t getGlbAnimationsCount(EntityId root);
// Writes `count` float durations, then per animation one byte L (the name's byte length modulo
// 256) and the name's first L bytes. The buffer holds count x 260 bytes.
void getGlbAnimations(EntityId root, uint16_t count, uint8_t* buffer);
void setAnimation(EntityId root, bool play, uint16_t animation, float speed);
void setAnimationTime(EntityId root, uint16_t animation, float time);
float getAnimationTime(EntityId root);
void setAnimationCompleteFunc(AnimationCompleteFunc fn);
// Advances the open scene's animations by dt seconds (called by the frame).
void applyGlbAnimations(float dt);

// ---- Materials, textures, uniforms -----------------------------------------------------------
// Materials come from compiled Filament 1.9 packages; materials, instances and textures live in
// append-only tables whose indexes are their ids (each table counts from 0 again with a new
// engine). An id that names no entry, or a name that names no parameter of the right type,
// makes a call do nothing (answering 0).

using MaterialId = uint32_t;
using MaterialInstanceId = uint32_t;
using TextureId = uint32_t;

// The material of a compiled package. The package is checked before Filament reads it (chunk
// container, material version, the chunks every material has); one that fails prints one line
// and answers nothing, using no id.
std::optional<MaterialId> tryCreateMaterial(const uint8_t* package, size_t size);
// As tryCreateMaterial, 0 when refused.
MaterialId createMaterial(const uint8_t* package, size_t size);
// A new instance: 2D samplers show the white placeholder, a "baseColor" is white, the rest keep
// the material's defaults; it gets the current projection scale. 0 for an unknown material.
MaterialInstanceId createMaterialInstance(MaterialId material);
// The instance draws that primitive of the entity's renderable.
void setMaterial(EntityId entity, MaterialInstanceId instance, int32_t primitiveIndex);
// Appends the primitive's current instance under a new id; 0 (nothing appended) without one.
MaterialInstanceId getMaterial(EntityId entity, int32_t primitiveIndex);

// Colours: 0xRRGGBB into an sRGB float3, 0xRRGGBBAA into a premultiplied sRGB float4.
void setUniformRgb(MaterialInstanceId instance, const char* name, uint32_t rgb);
void setUniformRgba(MaterialInstanceId instance, const char* name, uint32_t rgba);
void setUniformFloat(MaterialInstanceId instance, const char* name, float value);
// false for "useBaseColorMap" on a material without it shows the placeholder in "baseColorMap".
void setUniformBoolean(MaterialInstanceId instance, const char* name, bool value);
// count 2, 3 or 4 sets a float2, float3 or float4; any other count does nothing.
void setUniformArray(MaterialInstanceId instance, const char* name, const float* values, uint32_t count);
// Binds the texture to a sampler parameter with linear filtering; wrap codes 0 clamp to edge,
// 1 repeat, 2 mirrored repeat (low two bits; 3 clamps). The binding follows the texture id when
// the texture is replaced at a new size.
void setUniformTexture(MaterialInstanceId instance, const char* name, TextureId texture, uint8_t wrapSR,
                       uint8_t wrapT);
// Shows the white placeholder in a 2D sampler parameter (nearest, clamp to edge).
void setUniformNull(MaterialInstanceId instance, const char* name);

// Sides above this (or above what the GL driver allows) are refused.
inline constexpr uint32_t kMaxTextureSide = 16384;
// An sRGB RGBA8 texture from straight RGBA pixels, rows from the top; `length` must hold
// width x height x 4 bytes. Nothing (no id used) when refused.
std::optional<TextureId> tryCreateTextureFromRGBA(const uint8_t* pixels, size_t length, uint32_t width,
                                                  uint32_t height);
TextureId createTextureFromRGBA(const uint8_t* pixels, size_t length, uint32_t width, uint32_t height);
// New pixels for a texture made from RGBA; at a new size the texture is replaced under the same
// id and rebound wherever it was bound. Unknown ids and empty slots are ignored.
void updateTextureFromRGBA(TextureId texture, const uint8_t* pixels, size_t length, uint32_t width,
                           uint32_t height);
// A video texture: an id whose texture is made at its first frame's size (and again when the
// size changes) by updateExternalTexture.
std::optional<TextureId> tryCreateExternalTexture();
TextureId createExternalTexture();
void updateExternalTexture(TextureId texture, const uint8_t* pixels, size_t length, uint32_t width,
                           uint32_t height);
uint32_t textureCount();
// The level-0 size of a texture; false for an unknown id or a video texture without a frame yet.
bool textureSize(TextureId texture, uint32_t* width, uint32_t* height);
uint32_t materialCount();
uint32_t materialInstanceCount();

// ---- Meshes, pick colliders, view picking ----------------------------------------------------

// A renderable of `vertexCount` (1 to 65,536) vertices on the entity, drawn with the instance:
// positions and normals hold 3 floats per vertex, uvs 2, every index is below vertexCount;
// primitive 1 draws lines, 2 points, anything else triangles. Any other input does nothing. It
// replaces the entity's renderable, releasing the buffers of a mesh it replaces.
void createMesh(EntityId entity, MaterialInstanceId instance, const float* positions, const float* normals,
                const uint16_t* indices, const float* uvs, uint32_t vertexCount, uint32_t indexCount,
                uint8_t primitive);
// Shadow flags of meshes built later.
void setCastShadowsGlobal(bool on);
void setReceiveShadowsGlobal(bool on);
// On the entity's renderable; nothing without one.
void setCulling(EntityId entity, bool on);
void setCastShadows(EntityId entity, bool on);
void setReceiveShadows(EntityId entity, bool on);
bool hasMesh(EntityId entity);

// Pick colliders in the entity's own space, one per entity, kept in the scene that holds it (or
// the scene-less record) and moving with it; each set replaces the entity's collider and is
// active until the entity is hidden. The box takes its full size. Entities without a transform
// and non-finite numbers are ignored; destroying the entity drops its collider.
void setColliderBox(EntityId entity, float cx, float cy, float cz, float sizeX, float sizeY, float sizeZ);
void setColliderSphere(EntityId entity, float cx, float cy, float cz, float radius);
// Kind 0: a box equal to the mesh entity's bounding box; other kinds, or no renderable, nothing.
void setColliderFromMesh(EntityId entity, EntityId meshEntity, uint8_t kind);
// The entity whose active collider in the scene the world ray meets first, 0 for none.
EntityId raycastInScene(SceneId scene, const float* origin3, const float* direction3);
// The entity under a view point (points, top-left origin) seen from the current scene's camera:
// the linked scenes' colliders (last first), then the closest pickable body within 1000, then the
// current scene's colliders. 0 for none, or without a current scene, camera or viewport.
EntityId raycastView(float x, float y);
// Called by the engine's teardown; the records go with the scene tables.
void destroyColliders();

}  // namespace creator3d
