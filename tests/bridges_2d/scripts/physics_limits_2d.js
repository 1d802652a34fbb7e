// 2D physics through the bridge, in frames the 2D view draws: bodies fall to the speed limit of
// 400 metres a second (400 × units per metre), and shapes whose density or radius is below the
// normal float range are refused instead of making Box2D abort the process.
var scene = _rezazad2o.createScene();
_rezazad2o.openScene(scene);

function fallingBody(unitsPerMeter) {
  _rezazad2o.physicsConfigure(0, -1000 * unitsPerMeter, unitsPerMeter, 4);  // 1000 m/s²
  var e = _rezazad2o.createEntity();
  var b = _rezazad2o.physicsCreateBody(e, 2);
  _rezazad2o.physicsAddCircle(b, 0.5 * unitsPerMeter, 0, 0, 1, 0, 0, false);
  return b;
}

steps([
  [30, function () {
    [1, 100].forEach(function (unitsPerMeter) {
      var b = fallingBody(unitsPerMeter);
      test.render2d(60);  // 0.96 s: the limit is reached after 0.4 s
      var v = _rezazad2o.physicsGetLinearVelocity(b);
      near(v, [0, -400 * unitsPerMeter], "falls at the limit at " + unitsPerMeter + " units a metre",
           unitsPerMeter * 0.5);
    });
  }],
  [30, function () {
    _rezazad2o.physicsConfigure(0, -10, 1, 4);
    var cases = [
      ["circle of density 1e-40", function (b) { _rezazad2o.physicsAddCircle(b, 1, 0, 0, 1e-40, 0, 0, false); }],
      ["box of density 1e-40", function (b) { _rezazad2o.physicsAddBox(b, 0.5, 0.5, 0, 0, 1e-40, 0, 0, false); }],
      ["capsule of radius 1e-40",
       function (b) { _rezazad2o.physicsAddCapsule(b, -1, 0, 1, 0, 1e-40, 1, 0, 0, false); }],
      ["polygon of density 1e-40", function (b) {
        _rezazad2o.physicsAddPolygon(b, new Float32Array([0, 0, 1, 0, 1, 1, 0, 1]), 4, 1e-40, 0, 0, false);
      }],
    ];
    cases.forEach(function (c, i) {
      var e = _rezazad2o.createEntity();
      _rezazad2o.setPosition(e, 100 * i, 0);
      var b = _rezazad2o.physicsCreateBody(e, 2);
      c[1](b);
      test.render2d(2);
      same(_rezazad2o.physicsOverlapPoint(100 * i + 0.25, 0.25), 0, c[0] + " adds nothing");
    });
    // The same shape at a density Box2D can divide by goes in.
    var e = _rezazad2o.createEntity();
    _rezazad2o.setPosition(e, 1000, 0);
    var b = _rezazad2o.physicsCreateBody(e, 2);
    _rezazad2o.physicsSetGravityScale(b, 0);
    _rezazad2o.physicsAddCircle(b, 1, 0, 0, 1e-30, 0, 0, false);
    test.render2d(2);
    same(_rezazad2o.physicsOverlapPoint(1000.25, 0.25), e, "a light circle goes in");
  }],
]);
