// An ordinary pile of the smallest boxes the guide recommends: 120 columns of 100 boxes of 10 cm,
// side by side and touching, dropped 5 cm onto a static floor. The world pairs every two boxes
// whose grown boxes overlap, about 23 pairs a box; every box keeps its pairs and stays above
// the floor.
var r = _rezazad2o;
var scene = r.createScene();
r.openScene(scene);
r.physicsConfigure(0, -980, 100, 4);  // 100 units a metre
var floor = r.createEntity();
r.setPosition(floor, 600, -10);  // its top at y = 0
r.physicsAddBox(r.physicsCreateBody(floor, 0), 1000, 10, 0, 0, 1, 0.6, 0, false);
var COLUMNS = 120, ROWS = 100, SIZE = 10;
var boxes = [];
for (var c = 0; c < COLUMNS; ++c) {
  for (var row = 0; row < ROWS; ++row) {
    var e = r.createEntity();
    r.setPosition(e, c * SIZE, 5 + SIZE / 2 + row * SIZE);
    r.physicsAddBox(r.physicsCreateBody(e, 2), SIZE / 2, SIZE / 2, 0, 0, 1, 0.6, 0, false);
    boxes.push(e);
  }
}
test.render2d(12);  // 0.19 s: a box that lost its floor would have fallen 18 cm
var below = boxes.filter(function (e) { return r.getPosition(e)[1] < SIZE / 2 - 1; }).length;
same(below, 0, "boxes sunk more than 1 cm into the floor or below it");
done();
