// Each number a 2D method reads is converted once, checked, and passed as it was converted: a
// value whose valueOf answers a finite number the first time and NaN (or another count) after
// cannot slip past the finite check into the engine.
var r = _rezazad2o;

// An object that counts its conversions and answers `first`, then `later`.
function flip(first, later) {
  var o = {conversions: 0};
  o.valueOf = function () { return o.conversions++ === 0 ? first : later; };
  return o;
}

// Each method that reads numbers, with its arguments: i an integer, f a float, b a Boolean, F a
// Float32Array, I an Int32Array, - a function.
var kinds = {
  version: "", setClearColor: "ffff", createScene: "", destroyScene: "i", sceneSetClearColor: "iffff",
  addEntityToScene: "ii", removeEntityFromScene: "ii", setLayerYSort: "iib", cameraSetPosition: "iff",
  cameraSetZoom: "if", cameraSetRotation: "if", cameraScreenToWorld: "iff", cameraWorldToScreen: "iff",
  createEntity: "", destroyEntity: "i", setPosition: "iff", setRotation: "if", setScale: "iff", setLayer: "ii",
  setZ: "if", setVisible: "ib", getPosition: "i", setParent: "iib", getParent: "i", getChildCount: "i",
  getChild: "ii", getWorldPosition: "i", getWorldMatrix: "i", worldToLocal: "iff", localToWorld: "iff",
  getLocalTransform: "i", setSprite: "ii", setSpriteFrame: "iffff", setSpriteFramePx: "iffff", setSpriteSize: "iff",
  setSpriteAnchor: "iff", setSpriteColor: "ifff", setSpriteOpacity: "if", setSpriteFlip: "ibb",
  createTexture: "i--", getTextureWidth: "i", getTextureHeight: "i", destroyTexture: "i",
  createTextureFromCanvas: "i", updateTextureFromCanvas: "ii", setDefaultFilter: "b", defineAnimation: "iFfb",
  playAnimation: "ii", stopAnimation: "i", setAnimationSpeed: "if", getAnimationFrame: "i",
  createTilemap: "iiiffiiI", setTile: "iiii", bulkSetPositions: "IFi", physicsHasSupport: "",
  physicsConfigure: "fffi", physicsCreateBody: "ii", physicsRemoveBody: "i", physicsAddBox: "ifffffffb",
  physicsAddCircle: "iffffffb", physicsAddCapsule: "iffffffffb", physicsAddSegment: "iffffff",
  physicsAddPolygon: "iFifffb", physicsSetLinearVelocity: "iff", physicsGetLinearVelocity: "i",
  physicsSetAngularVelocity: "if", physicsApplyLinearImpulse: "iff", physicsApplyForce: "iff",
  physicsSetTransform: "ifff", physicsSetFixedRotation: "ib", physicsSetGravityScale: "if",
  physicsSetLinearDamping: "if", physicsSetBullet: "ib", physicsSetEnabled: "ib", physicsRaycastClosest: "ffff",
  physicsOverlapPoint: "ff", pickSprite: "iff", openScene: "i",
};
// The methods that read no number: callbacks, the scene's close, and render, which ignores its
// argument.
var numberless = ["onUpdate", "offUpdate", "setOnAnimEvent", "setOnPointer", "setOnPhysicsEvent", "closeScene", "render"];
var unlisted = [];
for (var name in r) {
  if (typeof r[name] === "function" && !(name in kinds) && numberless.indexOf(name) < 0) unlisted.push(name);
}
same(unlisted, [], "every method that reads numbers is in the table");

function defaults(kind) {
  return kind.split("").map(function (k) {
    switch (k) {
      case "i": return 0;
      case "f": return 1;
      case "b": return false;
      case "F": return new Float32Array(16);
      case "I": return new Int32Array(4);
      default: return function () {};
    }
  });
}
var notOnce = [];
Object.keys(kinds).forEach(function (method) {
  var kind = kinds[method];
  for (var place = 0; place < kind.length; ++place) {
    if (kind[place] !== "i" && kind[place] !== "f") continue;
    var args = defaults(kind);
    var value = flip(1, NaN);
    args[place] = value;
    r[method].apply(r, args);
    if (value.conversions !== 1) notOnce.push(method + " argument " + place + ": " + value.conversions);
  }
});
same(notOnce, [], "each number converted once");

// What a second conversion would have let through.
var scene = r.createScene();
r.openScene(scene);
var point = r.cameraScreenToWorld(scene, flip(1, NaN), flip(2, NaN));
check(point.every(isFinite), "cameraScreenToWorld stays finite: " + JSON.stringify(point));
point = r.cameraWorldToScreen(scene, flip(1, NaN), 2);
check(point.every(isFinite), "cameraWorldToScreen stays finite: " + JSON.stringify(point));
var hit = r.physicsRaycastClosest(flip(0, NaN), 0, 10, 10);
check(hit.every(isFinite), "physicsRaycastClosest stays finite: " + JSON.stringify(hit));

var moved = r.createEntity();
r.setPosition(moved, 5, 6);
// A count that is 0 when checked and 1 when used would read the NaN pair.
r.bulkSetPositions(new Int32Array([moved]), new Float32Array([NaN, NaN]), flip(0, 1));
same(r.getPosition(moved), [5, 6], "bulkSetPositions keeps the entity where it was");
r.bulkSetPositions(new Int32Array([moved]), new Float32Array([7, 8]), flip(1, 0));
same(r.getPosition(moved), [7, 8], "bulkSetPositions moves the entity by the count it checked");

// A clip of two frames at 10 fps advances; one whose rate became NaN never would.
var animated = r.createEntity();
r.addEntityToScene(scene, animated);
var clip = r.defineAnimation(animated, new Float32Array([0, 0, 0.5, 1, 0.5, 0, 1, 1]), flip(10, NaN), false);
check(clip >= 0, "defineAnimation defines the clip: " + clip);
r.playAnimation(animated, clip);
test.render2d(20);
same(r.getAnimationFrame(animated), 1, "the clip defined at 10 fps reaches its last frame");

// A number whose conversion empties the typed array: the array is read after the numbers, as it
// is when the engine gets it.
var buffer = new ArrayBuffer(32, {maxByteLength: 32});
var frames = new Float32Array(buffer);
frames.set([0, 0, 0.5, 1, 0.5, 0, 1, 1]);
same(r.defineAnimation(animated, frames, {valueOf: function () { buffer.resize(0); return 10; }}, false), -1,
     "a clip from an array emptied while the rate was converted");
var points = new Float32Array(new ArrayBuffer(32, {maxByteLength: 32}));
points.set([-1, -1, 1, -1, 1, 1, -1, 1]);
r.bulkSetPositions(new Int32Array([moved]), points, {valueOf: function () { points.buffer.resize(0); return 1; }});
same(r.getPosition(moved), [7, 8], "bulkSetPositions from an array emptied while the count was converted");

// A falling box of density 1; a density that became NaN would put its entity at NaN.
r.physicsConfigure(0, -100, 1, 4);
var box = r.createEntity();
r.setPosition(box, 0, 0);
var body = r.physicsCreateBody(box, 2);
r.physicsAddPolygon(body, new Float32Array([-1, -1, 1, -1, 1, 1, -1, 1]), flip(4, 8), flip(1, NaN), 0, 0, false);
test.render2d(10);
var fallen = r.getPosition(box);
check(fallen.every(isFinite) && fallen[1] < 0, "the polygon's body falls and stays finite: " + JSON.stringify(fallen));
finish();
