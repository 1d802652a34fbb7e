// `_rezazad2o` methods as scripts call them: the method set, neutral results, argument
// conversions, vector results as new arrays, and typed arrays of every kind and offset.
#include "bridge_2d_world.h"

#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using Bridge2DMethods = Bridge2DWorld;

// The name list and the expected count move together: adding or removing a bridge method means
// editing both the string and the "85 " below.
TEST_F(Bridge2DMethods, EveryMethodIsThereWithTheBackend) {
  const char* names =
      "version render onUpdate offUpdate setOnAnimEvent setOnPointer setClearColor createScene destroyScene "
      "openScene closeScene sceneSetClearColor addEntityToScene removeEntityFromScene setLayerYSort "
      "cameraSetPosition cameraSetZoom cameraSetRotation cameraScreenToWorld cameraWorldToScreen createEntity "
      "destroyEntity setPosition setRotation setScale setLayer setZ setVisible getPosition setParent getParent "
      "getChildCount getChild getWorldPosition getWorldMatrix worldToLocal localToWorld getLocalTransform "
      "setSprite setSpriteFrame setSpriteFramePx setSpriteSize setSpriteAnchor setSpriteColor setSpriteOpacity "
      "setSpriteFlip createTexture getTextureWidth getTextureHeight destroyTexture createTextureFromCanvas "
      "updateTextureFromCanvas setDefaultFilter defineAnimation playAnimation stopAnimation setAnimationSpeed "
      "getAnimationFrame createTilemap setTile bulkSetPositions physicsHasSupport physicsConfigure "
      "setOnPhysicsEvent physicsCreateBody physicsRemoveBody physicsAddBox physicsAddCircle physicsAddCapsule "
      "physicsAddSegment physicsAddPolygon physicsSetLinearVelocity physicsGetLinearVelocity "
      "physicsSetAngularVelocity physicsApplyLinearImpulse physicsApplyForce physicsSetTransform "
      "physicsSetFixedRotation physicsSetGravityScale physicsSetLinearDamping physicsSetBullet physicsSetEnabled "
      "physicsRaycastClosest physicsOverlapPoint pickSprite";
  // The result is the count, a space, then the comma-joined names that are not functions; a
  // complete set gives "85 " with its trailing space.
  EXPECT_EQ(text(std::string("var names = '") + names + "'.split(' ');"
                 "names.length + ' ' + names.filter(function (n) { return typeof _rezazad2o[n] !== 'function'; }).join()"),
            "85 ");
  // The backend is a plain string property, not a method.
  EXPECT_EQ(text("_rezazad2o.backend"), "opengl");
}

// An id that names nothing, such as 999, or a query that hits nothing gives zeros or leaves its
// input unchanged instead of throwing; array results compare as the script's comma-joined text.
TEST_F(Bridge2DMethods, UnknownIdsGiveNeutralResults) {
  struct Case {
    const char* code;
    const char* result;
  };
  const Case cases[] = {
      {"_rezazad2o.version()", "1"},
      {"String(_rezazad2o.render(16))", "undefined"},
      {"_rezazad2o.getPosition(999)", "0,0"},
      {"_rezazad2o.getWorldPosition(999)", "0,0"},
      {"_rezazad2o.getLocalTransform(999)", "0,0,0,1,1"},
      {"_rezazad2o.getWorldMatrix(999)", "1,0,0,1,0,0"},
      {"_rezazad2o.worldToLocal(999, 3, 4)", "3,4"},
      {"_rezazad2o.localToWorld(999, 3, 4)", "3,4"},
      {"_rezazad2o.physicsGetLinearVelocity(999)", "0,0"},
      {"_rezazad2o.physicsRaycastClosest(0, 0, 10, 10)", "0,0,0,0,0,0,0"},
      {"_rezazad2o.getParent(999) + ' ' + _rezazad2o.getChildCount(999) + ' ' + _rezazad2o.getChild(999, 0)", "0 0 0"},
      {"_rezazad2o.getTextureWidth(999) + ' ' + _rezazad2o.getTextureHeight(999)", "0 0"},
      {"_rezazad2o.pickSprite(999, 0, 0) + ' ' + _rezazad2o.physicsOverlapPoint(1e6, 1e6)", "0 0"},
      {"_rezazad2o.createTextureFromCanvas(999)", "0"},
      {"typeof _rezazad2o.physicsHasSupport()", "boolean"},
      {"typeof _rezazad2o.createScene() + ' ' + (_rezazad2o.createEntity() > 0)", "number true"},
  };
  // Cases run in the same world one after another; each builds its own text from fresh calls.
  for (const Case& c : cases) EXPECT_EQ(text(c.code), c.result) << c.code;
}

// The cases share entities e and c, created before the loop, and run in order, so the getChild
// cases rely on the setParent case having made c a child of e.
TEST_F(Bridge2DMethods, ArgumentsConvertAsTheEngineTypesDeclare) {
  struct Case {
    const char* code;
    const char* result;
  };
  // For example, '3' and true become 3 and 1 under number conversion, which reads back as 3,1.
  const Case cases[] = {
      // Floats: the script's number conversion.
      {"_rezazad2o.setPosition(e, '3', true); _rezazad2o.getPosition(e)", "3,1"},
      {"_rezazad2o.setPosition(e, 1.5, -2.25); _rezazad2o.getPosition(e)", "1.5,-2.25"},
      // Integers: ToInt32, so 2^32 + id names the same entity and fractions drop.
      {"_rezazad2o.setParent(c, e + 4294967296, false); _rezazad2o.getParent(c) === e", "true"},
      {"_rezazad2o.getChild(e, 0.9) === c", "true"},
      {"_rezazad2o.getChild(e, '0') === c", "true"},
      // Booleans: the truth value.
      {"_rezazad2o.setSpriteFlip(e, 'yes', 0); 'ok'", "ok"},
      // A result that is a new array each time, of plain numbers.
      {"var a = _rezazad2o.getPosition(e); Array.isArray(a) + ' ' + (a !== _rezazad2o.getPosition(e))", "true true"},
  };
  eval("var e = _rezazad2o.createEntity(), c = _rezazad2o.createEntity();");
  for (const Case& c : cases) EXPECT_EQ(text(c.code), c.result) << c.code;
}

TEST_F(Bridge2DMethods, BulkPositionsReadEveryTypedArrayKindFromItsOffset) {
  // place first resets both entities to 0,0 and then reports both positions, so a refused call
  // always shows as "0,0 0,0" and no case depends on an earlier one.
  eval("var a = _rezazad2o.createEntity(), b = _rezazad2o.createEntity();"
       "function place(ids, xy, count) {"
       "  _rezazad2o.setPosition(a, 0, 0); _rezazad2o.setPosition(b, 0, 0);"
       "  _rezazad2o.bulkSetPositions(ids, xy, count);"
       "  return _rezazad2o.getPosition(a) + ' ' + _rezazad2o.getPosition(b);"
       "}"
       "function ids() { return new Int32Array([a, b]); }"
       "function bytes(array) { return new Uint8Array(array.buffer); }");
  struct Case {
    const char* code;
    const char* result;
  };
  // Ids are read as 32-bit integers and positions as 32-bit floats. Two ids need 8 bytes and two
  // points need 16: a Uint16Array over four floats has eight elements but exactly those 16 bytes.
  // A Float64Array over [a, b, 0, 0] starts with the bytes of a and b. Offsets 8 and 4 skip the
  // two 9s and the leading b. A count of 3 needs 12 and 24 bytes, more than either array holds.
  const Case cases[] = {
      {"place(ids(), new Float32Array([1, 2, 3, 4]), 2)", "1,2 3,4"},
      // Any kind: its bytes are read as the engine's element type.
      {"place(new Uint32Array([a, b]), bytes(new Float32Array([1, 2, 3, 4])), 2)", "1,2 3,4"},
      {"place(bytes(ids()), new Uint16Array(new Float32Array([5, 6, 7, 8]).buffer), 2)", "5,6 7,8"},
      {"place(new Float64Array(new Int32Array([a, b, 0, 0]).buffer), new Float32Array([1, 2, 3, 4]), 2)", "1,2 3,4"},
      // From the view's byte offset, not the buffer's start.
      {"place(ids(), new Float32Array(new Float32Array([9, 9, 1, 2, 3, 4]).buffer, 8, 4), 2)", "1,2 3,4"},
      {"place(new Int32Array(new Int32Array([b, a, b]).buffer, 4), new Float32Array([1, 2, 3, 4]), 2)", "1,2 3,4"},
      // A misaligned view is copied, never read crooked.
      {"var m = new Uint8Array(17); m.set(bytes(new Float32Array([1, 2, 3, 4])), 1);"
       "place(ids(), new Uint8Array(m.buffer, 1, 16), 2)", "1,2 3,4"},
      // Never past the byte length: a count the arrays cannot cover is refused whole.
      {"place(ids(), new Float32Array([1, 2, 3, 4]), 3)", "0,0 0,0"},
      {"place(ids(), new Float32Array(new Float32Array([1, 2, 3, 4, 5]).buffer, 0, 3), 2)", "0,0 0,0"},
      {"place(ids(), new Uint8Array(new Float32Array([1, 2, 3, 4]).buffer, 0, 15), 2)", "0,0 0,0"},
      // Not typed arrays: nothing happens.
      {"place([a, b], new Float32Array([1, 2, 3, 4]), 2)", "0,0 0,0"},
      {"place(ids(), [1, 2, 3, 4], 2)", "0,0 0,0"},
      {"place(ids(), new Float32Array([1, 2, 3, 4]).buffer, 2)", "0,0 0,0"},
      {"place(ids(), new DataView(new Float32Array([1, 2, 3, 4]).buffer), 2)", "0,0 0,0"},
      {"place(ids(), undefined, 2)", "0,0 0,0"},
  };
  // A failing case prints its own code, since the expected text alone can match several cases.
  for (const Case& c : cases) EXPECT_EQ(text(c.code), c.result) << c.code;
}

TEST_F(Bridge2DMethods, AnimationsTilemapsAndPolygonsTakeTypedArraysOnly) {
  // One entity serves every animation case.
  eval("var e = _rezazad2o.createEntity();");
  struct Case {
    const char* code;
    const char* result;
  };
  // Results 0 and 1 come from the two accepted calls and -1 marks a refusal. For tilemaps, a
  // result above zero means accepted and 0 means refused. A 2 by 2 map needs four entries, so
  // Int32Array(3) is refused, while a 1 by 1 map's single float still supplies the 4 bytes one
  // entry needs.
  const Case cases[] = {
      // frameCount is the element count div 4: 10 floats make 2 frames.
      {"_rezazad2o.defineAnimation(e, new Float32Array(10), 10, true)", "0"},
      {"_rezazad2o.defineAnimation(e, new Float32Array(8).subarray(4), 10, true)", "1"},
      // 16 bytes hold 4 floats, not the 4 frames their 16 elements count: refused.
      {"_rezazad2o.defineAnimation(e, new Uint8Array(16), 10, true)", "-1"},
      {"_rezazad2o.defineAnimation(e, [0, 0, 1, 1], 10, true)", "-1"},
      {"_rezazad2o.defineAnimation(e, new Float32Array(4).buffer, 10, true)", "-1"},
      {"_rezazad2o.createTilemap(0, 2, 2, 8, 8, 1, 1, new Int32Array(4)) > 0", "true"},
      {"_rezazad2o.createTilemap(0, 2, 2, 8, 8, 1, 1, new Int32Array(3))", "0"},
      {"_rezazad2o.createTilemap(0, 2, 2, 8, 8, 1, 1, [0, 0, 0, 0])", "0"},
      {"_rezazad2o.createTilemap(0, 2, 2, 8, 8, 1, 1, new DataView(new ArrayBuffer(16)))", "0"},
      {"_rezazad2o.createTilemap(0, 1, 1, 8, 8, 1, 1, new Float32Array(1)) > 0", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.code), c.result) << c.code;

  // A polygon body: the shape is there when a point inside it overlaps.
  eval("_rezazad2o.physicsConfigure(0, 0, 1, 4);"
       "var p = _rezazad2o.createEntity(); _rezazad2o.setPosition(p, 100, 100);"
       "var body = _rezazad2o.physicsCreateBody(p, 0);");
  // A plain array is not taken, so no shape exists and the point at the body's position overlaps
  // nothing.
  EXPECT_EQ(text("_rezazad2o.physicsAddPolygon(body, [-5, -5, 5, -5, 0, 5], 3, 1, 0, 0, false);"
                 "_rezazad2o.physicsOverlapPoint(100, 100)"), "0");
  // A count of 4 asks for eight floats where the array holds six, so this polygon is refused as
  // well.
  EXPECT_EQ(text("_rezazad2o.physicsAddPolygon(body, new Float32Array([-5, -5, 5, -5, 0, 5]), 4, 1, 0, 0, false);"
                 "_rezazad2o.physicsOverlapPoint(100, 100)"), "0");
  // With the right count the triangle around p's position is added, and the point at 100, 100 now
  // overlaps p.
  EXPECT_EQ(text("_rezazad2o.physicsAddPolygon(body, new Float32Array([-5, -5, 5, -5, 0, 5]), 3, 1, 0, 0, false);"
                 "_rezazad2o.physicsOverlapPoint(100, 100) === p"), "true");
}

}  // namespace
}  // namespace vantrel::testing
