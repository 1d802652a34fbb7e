// Entities, hierarchy and transforms through _creator on a real engine.
const c = _creator;
c.createEngine(null);
const scene = c.createScene();
check(scene === 0 && c.createScene() === 1, "scene ids count from 0");

function matrixOf(e, world) {
  const m = new Float32Array(16);
  (world ? c.getWorldMatrix : c.getMatrix)(e, m);
  return m;
}
const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];

// ---- Ids that name nothing answer neutrally and never throw.
const real = c.createEntity();
check(real > 0, "createEntity gives a non-zero id");
const badIds = [NaN, -1, 1.5, 2 ** 32, Infinity, "7", undefined, null, {}, 0];
for (const bad of badIds) {
  const label = "id " + String(bad);
  check(c.getParent(bad) === 0, label + ": getParent 0");
  check(c.getChildCount(bad) === 0, label + ": getChildCount 0");
  check(c.getChild(bad, 0) === 0, label + ": getChild 0");
  check(Array.isArray(c.getChildren(bad)) && c.getChildren(bad).length === 0, label + ": getChildren []");
  check(c.getName(bad) === "", label + ": getName empty");
  check(c.isVisible(bad) === false, label + ": isVisible false");
  check(c.cloneEntity(bad) === 0, label + ": cloneEntity 0");
  const out = new Float32Array(16).fill(7);
  c.getWorldMatrix(bad, out);
  check(out.every(v => v === 7), label + ": getWorldMatrix leaves the array");
  c.setPosition(bad, 1, 2, 3);
  c.destroyEntity(bad);
  c.setParent(real, bad, true);
}
check(c.getParent(real) === 0, "bad parents attach nothing");
check(c.getChild(real, 1.5) === 0 && c.getChild(real, -1) === 0 && c.getChild(real, 65536) === 0,
  "child indexes outside UInt16 answer 0");

// ---- Hierarchy: Filament's child order (newest first), traversal depth first.
const root = c.createEntity(), a = c.createEntity(), b = c.createEntity(), a1 = c.createEntity();
c.setParent(a, root, false);
c.setParent(b, root, false);
c.setParent(a1, a, false);
const kids = c.getChildren(root);
check(JSON.stringify(kids) === JSON.stringify([b, a]), "children newest first: " + JSON.stringify(kids));
check(c.getChildCount(root) === 2 && c.getChild(root, 0) === b && c.getChild(root, 1) === a &&
  c.getChild(root, 2) === 0, "getChild steps through the children");
check(c.getParent(a1) === a && c.getParent(root) === 0, "parents");
check(c.getChildren(a1).length === 0, "a leaf has no children");
const visited = [];
c.traverse(root, e => visited.push(e));
check(JSON.stringify(visited) === JSON.stringify([b, a, a1]), "traverse depth first: " + JSON.stringify(visited));
let leafCalls = 0;
c.traverse(a1, () => leafCalls++);
check(leafCalls === 0, "traverse of a leaf calls nothing");

// setParent refuses the child itself, a descendant and parent 0; the current parent is a no-op.
c.setParent(root, a1, false);
check(c.getParent(root) === 0, "a descendant is refused as parent");
c.setParent(a, a, false);
check(c.getParent(a) === root, "the child itself is refused as parent");
c.setParent(a, 0, false);
check(c.getParent(a) === root, "parent 0 is refused");
c.setParentNull(a1, false);
check(c.getParent(a1) === 0 && c.getChildCount(a) === 0, "setParentNull detaches");

// ---- Transforms.
const t = c.createEntity();
c.setScale(t, 2, 2, 2);
near(matrixOf(t), [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1], "setScale on identity");
c.setEulerAngles(t, 90, 0, 0, 0);
near(matrixOf(t), [2, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1], "Euler x 90 keeps scale 2 and maps y onto z");
c.setQuaternion(t, 0, 0, 0, 2);
near(matrixOf(t), [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1], "quaternion (0,0,0,2) is the identity rotation");
c.setQuaternion(t, 0, 0, 0, 0);
near(matrixOf(t), [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1], "a zero quaternion does nothing");
c.setPosition(t, 1, 2, 3);
for (const bad of [NaN, Infinity, -Infinity, 1e39]) {
  c.setPosition(t, bad, 0, 0);
  c.setScale(t, 1, bad, 1);
  c.setEulerAngles(t, 0, 0, bad, 0);
  c.setQuaternion(t, bad, 0, 0, 1);
}
near(matrixOf(t), [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1], "non-finite values are refused");
c.setEulerAngles(t, 10, 20, 30, 6);
near(matrixOf(t), [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1], "order 6 does nothing");
const zeroColumn = new Float32Array([0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1]);
c.setMatrix(t, zeroColumn);
c.setScale(t, 3, 3, 3);
near(matrixOf(t), zeroColumn, "setScale on a zero column changes nothing");

// Euler orders against a reference built from quaternion products (angles 10, 20, 30).
const eulerReference = [
  [0.813798, 0.543838, -0.204874, -0.469846, 0.823173, 0.318796, 0.342020, -0.163176, 0.925417],
  [0.843493, 0.492404, -0.214610, -0.418412, 0.852869, 0.312325, 0.336824, -0.173648, 0.925417],
  [0.784102, 0.521281, -0.336824, -0.492404, 0.852869, 0.173648, 0.377786, 0.029696, 0.925417],
  [0.813798, 0.469846, -0.342020, -0.440970, 0.882564, 0.163176, 0.378522, 0.018028, 0.925417],
  [0.813798, 0.522099, -0.255236, -0.500000, 0.852869, 0.150384, 0.296198, 0.005236, 0.955112],
  [0.813798, 0.500000, -0.296198, -0.403317, 0.852869, 0.331588, 0.418412, -0.150384, 0.895721],
];
eulerReference.forEach((expected, order) => {
  const e = c.createEntity();
  c.setPosition(e, 4, 5, 6);
  c.setEulerAngles(e, 10, 20, 30, order);
  const m = matrixOf(e);
  near([m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]], expected, "Euler order " + order);
  near([m[12], m[13], m[14], m[15]], [4, 5, 6, 1], "Euler order " + order + " keeps the position");
});

// World reads.
const p = c.createEntity(), q = c.createEntity();
c.setPosition(p, 10, 0, 0);
c.setEulerAngles(p, 0, 0, 90, 0);
c.setScale(p, 2, 2, 2);
c.setPosition(q, 1, 0, 0);
c.setParent(q, p, false);
near(matrixOf(q, true).slice(12, 15), [10, 2, 0], "a child jumps with its parent without keepWorld");
const pos = new Float32Array(3), dir3 = new Float32Array(3);
c.getWorldPosition(q, pos);
c.getWorldDirection(q, 3, dir3);
near(pos, [10, 2, 0], "getWorldPosition");
near(dir3, pos, "direction 3 is the position");
c.getWorldDirection(q, 0, dir3);
near(dir3, [0, 2, 0], "world x axis, not normalised");
const untouched = new Float32Array([9, 9, 9]);
c.getWorldDirection(q, 4, untouched);
near(untouched, [9, 9, 9], "axis 4 writes nothing");
const inverse = new Float32Array(16);
c.getWorldMatrixInverse(q, inverse);
const w = matrixOf(q, true);
const product = new Float32Array(16);
for (let col = 0; col < 4; col++)
  for (let row = 0; row < 4; row++) {
    let s = 0;
    for (let k = 0; k < 4; k++) s += inverse[k * 4 + row] * w[col * 4 + k];
    product[col * 4 + row] = s;
  }
near(product, identity, "world inverse times world");

// keepWorld keeps the world matrix through setParent and setParentNull.
const r = c.createEntity();
c.setPosition(r, -3, 4, 7);
c.setEulerAngles(r, 15, 25, 35, 2);
const before = matrixOf(r, true);
c.setParent(r, q, true);
near(matrixOf(r, true), before, "setParent keepWorld", 1e-3);
c.setParentNull(r, true);
near(matrixOf(r, true), before, "setParentNull keepWorld", 1e-3);
// Under a singular parent keepWorld keeps the local matrix.
const flat = c.createEntity();
c.setMatrix(flat, zeroColumn);
const localBefore = matrixOf(r);
c.setParent(r, flat, true);
near(matrixOf(r), localBefore, "keepWorld under a singular parent keeps the local matrix");

// ---- Names: UTF-8 both ways.
for (const name of ["plain", "héllo wörld", "✓ 漢字 😀", ""]) {
  c.setName(real, name);
  check(c.getName(real) === name, "name round trip: " + name);
}
check(c.getName(c.createEntity()) === "", "an unnamed entity answers an empty name");

// ---- Typed arrays: any kind, from the byte offset, never past the byte length.
const kinds = [Float32Array, Float64Array, Int8Array, Uint8Array, Uint8ClampedArray, Int16Array,
  Uint16Array, Int32Array, Uint32Array, BigInt64Array, BigUint64Array];
const src = c.createEntity();
c.setPosition(src, 1.5, -2.25, 3.125);
for (const Kind of kinds) {
  for (const offsetBytes of [0, 8, 16]) {
    if (offsetBytes % Kind.BYTES_PER_ELEMENT !== 0) continue;
    const buffer = new ArrayBuffer(offsetBytes + 64 + 8);
    const view = new Kind(buffer, offsetBytes, 64 / Kind.BYTES_PER_ELEMENT);
    c.getMatrix(src, view);
    const floats = new DataView(buffer);
    const got = [];
    for (let i = 0; i < 16; i++) got.push(floats.getFloat32(offsetBytes + i * 4, true));
    near(got, [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5, -2.25, 3.125, 1], Kind.name + " at " + offsetBytes);
    const tail = new Uint8Array(buffer, offsetBytes + 64);
    check(tail.every(v => v === 0), Kind.name + ": nothing written past the view");
    // And back in: setMatrix reads the same bytes.
    const dest = c.createEntity();
    c.setMatrix(dest, view);
    near(matrixOf(dest).slice(12, 15), [1.5, -2.25, 3.125], Kind.name + " read back by setMatrix");
  }
}
// A byte offset that is not a multiple of 4.
{
  const buffer = new ArrayBuffer(80);
  c.getWorldPosition(src, new Uint8Array(buffer, 3, 12));
  const dv = new DataView(buffer);
  near([dv.getFloat32(3, true), dv.getFloat32(7, true), dv.getFloat32(11, true)], [1.5, -2.25, 3.125],
    "unaligned byte offset");
}
// Too short, or not a typed array: nothing happens.
{
  const short = new Float32Array(15).fill(4);
  c.getMatrix(src, short);
  check(short.every(v => v === 4), "15 floats are too few for a matrix");
  const shortView = new Float32Array(new ArrayBuffer(64), 4, 15);
  c.getMatrix(src, shortView);
  check(new Float32Array(shortView.buffer).every(v => v === 0), "a view short of its buffer is not written");
  const dest = c.createEntity();
  c.setPosition(dest, 7, 7, 7);
  c.setMatrix(dest, new Float32Array(15));
  c.setMatrix(dest, Array.from(identity));
  c.setMatrix(dest, new ArrayBuffer(64));
  near(matrixOf(dest).slice(12, 15), [7, 7, 7], "setMatrix ignores short arrays and non-typed arrays");
  const nonFinite = new Float32Array(identity);
  nonFinite[5] = NaN;
  c.setMatrix(dest, nonFinite);
  near(matrixOf(dest).slice(12, 15), [7, 7, 7], "setMatrix refuses a matrix with NaN");
  const v2 = new Float32Array(2);
  c.getWorldPosition(src, v2);
  check(v2[0] === 0 && v2[1] === 0, "2 floats are too few for a vector");
}

// ---- Clone: same parent and local matrix, same scene, no mesh.
{
  const parent = c.createEntity();
  const source = c.createEntity();
  c.setParent(source, parent, false);
  c.setPosition(source, 3, 2, 1);
  c.addEntityToScene(scene, parent);
  const clone = c.cloneEntity(source);
  check(clone !== 0 && clone !== source, "clone is a new entity");
  check(c.getParent(clone) === parent, "clone keeps the parent");
  near(matrixOf(clone), matrixOf(source), "clone keeps the local matrix");
}

// ---- Destroy takes the subtree.
{
  const top = c.createEntity(), mid = c.createEntity(), low = c.createEntity(), keep = c.createEntity();
  c.setParent(mid, top, false);
  c.setParent(low, mid, false);
  c.setParent(keep, real, false);
  c.setVisible(low, false);
  c.destroyEntity(top);
  check(c.getChildCount(top) === 0 && c.getParent(low) === 0 && c.getName(mid) === "", "the subtree is gone");
  check(c.getParent(keep) === real, "other entities stay");
  let calls = 0;
  c.traverse(top, () => calls++);
  check(calls === 0, "traverse of a destroyed root calls nothing");
}

finish();
