// The 2D engine's flat interface: process-wide tables of scenes, entities and textures, addressed
// by small positive ids (0 means none). A call naming an id that is not live does nothing and
// answers a neutral value (0, zeros, the identity, the input point, or -1 for a new clip index).
// Angles cross this interface in degrees. Everything runs on the main thread.
//
// Arrays handed in from scripts always come with their element count, so a short array is
// refused instead of being read past its end.
#ifndef VANTREL_C2D_H
#define VANTREL_C2D_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t Entity2DId;
typedef int32_t Scene2DId;
typedef int32_t Texture2DId;

// Entity kinds.
enum {
  C2D_KIND_PLAIN = 0,    // never drawn or picked
  C2D_KIND_SPRITE = 1,
  C2D_KIND_TILEMAP = 2,
};

// ---- Scenes and camera ----------------------------------------------------------------------

Scene2DId c2dCreateScene(void);
void c2dDestroyScene(Scene2DId scene);
void c2dOpenScene(Scene2DId scene);
void c2dCloseScene(void);
void c2dSceneSetClearColor(Scene2DId scene, float r, float g, float b, float a);
void c2dAddEntityToScene(Scene2DId scene, Entity2DId entity);
void c2dRemoveEntityFromScene(Scene2DId scene, Entity2DId entity);
void c2dSetLayerYSort(Scene2DId scene, int32_t layer, bool enabled);

void c2dCameraSetPosition(Scene2DId scene, float x, float y);
void c2dCameraSetZoom(Scene2DId scene, float zoom);
void c2dCameraSetRotation(Scene2DId scene, float degrees);
// View point (top-left origin, y down) to world point (y up), and back. out holds 2 floats.
void c2dCameraScreenToWorld(Scene2DId scene, float* out, float x, float y);
void c2dCameraWorldToScreen(Scene2DId scene, float* out, float x, float y);

// ---- Entities and transforms ----------------------------------------------------------------

Entity2DId c2dCreateEntity(void);
void c2dDestroyEntity(Entity2DId entity);
void c2dSetPosition(Entity2DId entity, float x, float y);
void c2dSetRotation(Entity2DId entity, float degrees);
void c2dSetScale(Entity2DId entity, float sx, float sy);
void c2dSetLayer(Entity2DId entity, int32_t layer);
void c2dSetZ(Entity2DId entity, float z);
void c2dSetVisible(Entity2DId entity, bool visible);
void c2dGetPosition(Entity2DId entity, float* out);  // out: 2 floats

void c2dSetParent(Entity2DId child, Entity2DId parent, bool keepWorld);
Entity2DId c2dGetParent(Entity2DId entity);
int32_t c2dGetChildCount(Entity2DId entity);
Entity2DId c2dGetChild(Entity2DId entity, int32_t index);

void c2dGetWorldPosition(Entity2DId entity, float* out);                   // out: 2 floats
void c2dGetWorldMatrix(Entity2DId entity, float* out);                     // out: a b c d tx ty
void c2dWorldToLocal(Entity2DId entity, float* out, float x, float y);     // out: 2 floats
void c2dLocalToWorld(Entity2DId entity, float* out, float x, float y);     // out: 2 floats
void c2dGetLocalTransform(Entity2DId entity, float* out);  // out: x y degrees sx sy

// Sets the local position of ids[i] to (xy[2i], xy[2i+1]) for i < count. idsLength and
// xyLength are the element counts of the two arrays; a count they cannot cover is refused whole.
void c2dBulkSetPositions(const int32_t* ids, const float* xy, int32_t count, int64_t idsLength,
                         int64_t xyLength);

// ---- Sprites and picking --------------------------------------------------------------------

void c2dSetSprite(Entity2DId entity, Texture2DId texture);
void c2dSetSpriteFrame(Entity2DId entity, float u0, float v0, float u1, float v1);
void c2dSetSpriteFramePx(Entity2DId entity, float x, float y, float w, float h);
void c2dSetSpriteSize(Entity2DId entity, float w, float h);
void c2dSetSpriteAnchor(Entity2DId entity, float ax, float ay);
void c2dSetSpriteColor(Entity2DId entity, float r, float g, float b);
void c2dSetSpriteOpacity(Entity2DId entity, float opacity);
void c2dSetSpriteFlip(Entity2DId entity, bool flipX, bool flipY);
Entity2DId c2dPickSprite(Scene2DId scene, float x, float y);  // world point
void c2dSetDefaultFilter(bool linear);

// ---- Sprite animation -----------------------------------------------------------------------

// Event types delivered to the animation callback.
enum {
  C2D_ANIM_LOOPED = 0,
  C2D_ANIM_ENDED = 1,
};
typedef void (*C2DAnimEventCallback)(int32_t entity, int32_t clip, int32_t type);

void c2dSetAnimEventCallback(C2DAnimEventCallback callback);
// frames holds frameCount rectangles (u0 v0 u1 v1); framesLength is its element count.
// Answers the new clip's index, or -1.
int32_t c2dDefineAnimation(Entity2DId entity, const float* frames, int32_t frameCount, float fps,
                           bool loop, int64_t framesLength);
void c2dPlayAnimation(Entity2DId entity, int32_t clip);
void c2dStopAnimation(Entity2DId entity);
// A negative speed plays the clip backwards: past its first frame a looping clip goes round to
// its last, a one-shot clip ends on its first frame (each with its event, as forwards).
void c2dSetAnimationSpeed(Entity2DId entity, float speed);
int32_t c2dGetAnimationFrame(Entity2DId entity);

// ---- Tilemaps -------------------------------------------------------------------------------

// Tile value bits: negative = empty cell; bits 0-27 atlas index; bit 28 mirror left to right;
// bits 29-30 clockwise quarter turns.
enum {
  C2D_TILE_INDEX_MASK = 0x0FFFFFFF,
  C2D_TILE_MIRROR = 0x10000000,
  C2D_TILE_TURN_SHIFT = 29,
};

// tiles holds cols × rows values, row 0 (the top row) first; tilesLength is its element count.
// Answers the new tilemap entity, or 0.
Entity2DId c2dCreateTilemap(Texture2DId texture, int32_t cols, int32_t rows, float tileW,
                            float tileH, int32_t atlasCols, int32_t atlasRows,
                            const int32_t* tiles, int64_t tilesLength);
void c2dSetTile(Entity2DId entity, int32_t col, int32_t row, int32_t value);

// ---- Renderer, textures, render targets, viewport and clear colour --------------------------
//
// The renderer draws with its own OpenGL 3.3 core context on EGL, made on first need and made
// current on the calling (main) thread only around its own GL work; it needs no display. The
// environment variable VANTREL_2D_GL = surfaceless | device | default | none forces one way of
// making it. Without GL, textures keep their ids and sizes and frames run every step but drawing.

int32_t rezazad2oVersion(void);  // always 1
// Sets the renderer up; later calls do nothing. Frames do nothing before it.
void c2dInitGL(void);
// Whether the renderer has a GL context (made now when not yet tried).
bool c2dGLAvailable(void);

// Offscreen targets the frame draws into: RGBA8 colour with depth-stencil. 0 without GL or for a
// side outside 1 .. 16384 (or beyond the context's limit).
int32_t c2dCreateTarget(int32_t widthPx, int32_t heightPx);
void c2dDestroyTarget(int32_t target);
// One frame: physics, animation, the pass on `target` (cleared to the scene's colour, the open
// scene drawn into the viewport at the target's top-left corner), then the queued animation and
// physics events. On an unknown target every step runs but the pass.
void c2dRenderGL(int32_t target, double nowMs);
// One frame with every step but the pass.
void c2dRender(double nowMs);
// The target's pixels as drawn: RGBA8, top row first, width × height × 4 bytes. False for an
// unknown target or a buffer shorter than that.
bool c2dReadTarget(int32_t target, uint8_t* out, int64_t outLength);

// A texture from encoded image bytes (PNG, JPEG or Radiance HDR); 0 when they do not decode,
// the image is too large (above 16384 per side, 64 Mi pixels or the context's limit), length is
// not in 1 .. 2^31 - 1, or GL is out of memory. A refusal uses no id.
Texture2DId c2dCreateTexture(const void* bytes, int64_t length);
// A texture from straight RGBA8 pixels, width × height × 4 bytes, top row first; 0 for a size
// outside the limits above.
Texture2DId c2dCreateTextureFromRGBA(const void* rgba, int32_t width, int32_t height);
// Replaces a live texture's pixels and size; the id stays. Ignored for a size outside the limits.
void c2dUpdateTextureFromRGBA(Texture2DId texture, const void* rgba, int32_t width, int32_t height);
void c2dDestroyTexture(Texture2DId texture);
int32_t c2dGetTextureWidth(Texture2DId texture);
int32_t c2dGetTextureHeight(Texture2DId texture);

// ---- What changes a frame ------------------------------------------------------------------
//
// A count that moves on with every call that changes what a frame draws (tables, the open scene,
// camera, sprites, tilemaps, animations, bodies, textures, viewport, density, clear colour and
// filtering; a call counts even when it changes nothing) and, within a frame, with every body
// pose and animation frame that moved something. While it stands still and nothing advances
// with time, a frame would draw the picture the last one drew. It only grows.
uint64_t c2dChangeCount(void);
// The count as the last frame's pass drew it (after its physics and animation, before its
// events, whose changes are for the next frame).
uint64_t c2dDrawnChangeCount(void);
// Whether a frame would change something by time alone: a body awake (or not yet shown at rest),
// a clip playing on an entity of the open scene, or animation or physics events waiting for
// delivery. Kept between the calls and frames that may change it, so asking costs next to
// nothing whatever the size of the world.
bool c2dAdvancesWithTime(void);
// The time of the frame before the next one, for drivers that let frames go by without running
// them: the next frame measures its dt from it; 0 makes it measure none, as the first frame does.
void c2dSetPreviousFrameTime(double nowMs);

void c2dSetViewport(int32_t widthPx, int32_t heightPx);
void c2dSetDensity(float pixelsPerPoint);
void c2dSetClearColor(float r, float g, float b, float a);

// ---- Physics --------------------------------------------------------------------------------
//
// One process-wide rigid-body world. Lengths, positions and velocities are in world units
// (points), gravity and forces in units per second squared times mass, angular velocities in
// radians per second; mass is density × area in world units. Until c2dPhysicsConfigure every
// body and shape call is ignored and the queries answer zeros. Non-finite numbers are ignored
// the same way, so they can never reach the simulation, as are bodies placed and shapes reaching
// farther than 100 km (in the world's metres) from the origin, where Box2D loses its precision.
//
// Time advances in fixed steps of 1/60 s: forces act for one step, and the events of each step
// are queued in the order contact begins, contact ends, sensor begins, sensor ends. Bodies move
// at most 400 metres per second, that is 400 × unitsPerMeter world units per second: a faster
// velocity, set or reached, is cut to that speed in its direction at the next step.

typedef int32_t Body2DId;

// Body types of c2dPhysicsCreateBody; any other value makes a static body.
enum {
  C2D_BODY_STATIC = 0,
  C2D_BODY_KINEMATIC = 1,
  C2D_BODY_DYNAMIC = 2,
};

// Event kinds delivered to the physics callback. Contact events carry the entities of the two
// touching shapes; sensor events carry the sensor's entity first, then the visitor's.
enum {
  C2D_PHYSICS_CONTACT_BEGIN = 0,
  C2D_PHYSICS_CONTACT_END = 1,
  C2D_PHYSICS_SENSOR_BEGIN = 2,
  C2D_PHYSICS_SENSOR_END = 3,
};
typedef void (*C2DPhysicsEventCallback)(int32_t entityA, int32_t entityB, int32_t kind);

bool c2dPhysicsHasSupport(void);
// Replaces the world (every earlier body id becomes invalid). unitsPerMeter ≤ 0 means 1;
// subSteps < 1 means 4.
void c2dPhysicsConfigure(float gx, float gy, float unitsPerMeter, int32_t subSteps);
void c2dSetPhysicsEventCallback(C2DPhysicsEventCallback callback);

// A body at the entity's world position and rotation; 0 without a world or a live entity.
Body2DId c2dPhysicsCreateBody(Entity2DId entity, int32_t type);
void c2dPhysicsRemoveBody(Body2DId body);

// Shapes in body space. density ≤ 0 means 1. A shape whose size is not positive, or whose
// friction or restitution is negative, adds nothing; so does one whose density, radius (in
// metres) or mass is positive but below the normal float range (about 1.2e-38), which Box2D
// cannot divide by.
void c2dPhysicsAddBox(Body2DId body, float halfW, float halfH, float offX, float offY,
                      float density, float friction, float restitution, bool isSensor);
void c2dPhysicsAddCircle(Body2DId body, float radius, float cx, float cy, float density,
                         float friction, float restitution, bool isSensor);
void c2dPhysicsAddCapsule(Body2DId body, float x1, float y1, float x2, float y2, float radius,
                          float density, float friction, float restitution, bool isSensor);
void c2dPhysicsAddSegment(Body2DId body, float x1, float y1, float x2, float y2, float friction,
                          float restitution);
// points holds count (x, y) pairs; pointsLength is its element count. A count outside 3 .. 8,
// one the array cannot cover, or a hull of fewer than 3 points adds nothing.
void c2dPhysicsAddPolygon(Body2DId body, const float* points, int32_t count, float density,
                          float friction, float restitution, bool isSensor, int64_t pointsLength);

void c2dPhysicsSetLinearVelocity(Body2DId body, float vx, float vy);
void c2dPhysicsGetLinearVelocity(Body2DId body, float* out);  // out: 2 floats
void c2dPhysicsSetAngularVelocity(Body2DId body, float radiansPerSecond);
void c2dPhysicsApplyLinearImpulse(Body2DId body, float ix, float iy);
void c2dPhysicsApplyForce(Body2DId body, float fx, float fy);
// Teleports the body; the entity shows the new pose without blending from the old one.
void c2dPhysicsSetTransform(Body2DId body, float x, float y, float degrees);
void c2dPhysicsSetFixedRotation(Body2DId body, bool fixed);
void c2dPhysicsSetGravityScale(Body2DId body, float scale);
void c2dPhysicsSetLinearDamping(Body2DId body, float damping);
void c2dPhysicsSetBullet(Body2DId body, bool bullet);
void c2dPhysicsSetEnabled(Body2DId body, bool enabled);

// out: hit (1 or 0), entity, hit x, hit y, normal x, normal y, fraction; all 0 without a hit.
void c2dPhysicsRaycastClosest(float* out, float x1, float y1, float x2, float y2);
// The entity of the first shape containing the point, or 0.
Entity2DId c2dPhysicsOverlapPoint(float x, float y);

#ifdef __cplusplus
}
#endif

#endif
