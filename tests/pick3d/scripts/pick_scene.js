// Put after the shared checks in front of the pick scripts, which each define `c` (_creator) and
// `scene`. The camera sits at the origin of an 800 x 600 view at density 1.
function entityAt(x, y, z) {
  var e = c.createEntity();
  c.setPosition(e, x, y, z);
  c.addEntityToScene(scene, e);
  return e;
}
// The view point (root points) where the camera sees (x, y, z).
function pointOf(x, y, z) {
  var t = Math.tan(Math.PI / 6), u = (x / -z) / (800 / 600 * t), v = (y / -z) / t;
  return [(u + 1) * 400, (1 - v) * 300];
}
