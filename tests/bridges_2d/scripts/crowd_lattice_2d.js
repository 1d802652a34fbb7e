// 17,000 thin static rows and 17,000 columns across them, 3 cm apart: no spot lies in more than
// about 14 boxes, yet every column's box overlaps every row's (289 million pairs). The world
// declines the shapes past what one step may pair, keeps the rest, and its frames go on.
var r = _rezazad2o;
var scene = r.createScene();
r.openScene(scene);
r.physicsConfigure(0, -980, 100, 4);  // 100 units a metre: 3 units are 3 cm
var COUNT = 17000, GAP = 3, LENGTH = COUNT * GAP;

function bar(x, y, halfW, halfH) {
  var e = r.createEntity();
  r.setPosition(e, x, y);
  r.physicsAddBox(r.physicsCreateBody(e, 0), halfW, halfH, 0, 0, 1, 0.5, 0, false);
  return e;
}
var rows = [], columns = [];
for (var i = 0; i < COUNT; ++i) rows.push(bar(LENGTH / 2, i * GAP, LENGTH / 2, 0.5));
for (var j = 0; j < COUNT; ++j) columns.push(bar(j * GAP, LENGTH / 2, 0.5, LENGTH / 2));

test.render2d(1);

// A ball dropped onto the lattice once it is in comes to rest on it: on the top row, or on the
// columns, which reach 3 cm higher.
var ball = r.createEntity();
r.setPosition(ball, 1.5, LENGTH + 20);
r.physicsAddCircle(r.physicsCreateBody(ball, 2), 1, 0, 0, 1, 0.5, 0, false);
test.render2d(40);

same(r.physicsOverlapPoint(LENGTH / 2 + 1.5, 0), rows[0], "the first row is kept");
same(r.physicsOverlapPoint(LENGTH / 2 + 1.5, (COUNT - 1) * GAP), rows[COUNT - 1], "the last row is kept");
same(r.physicsOverlapPoint(0, 1.5), columns[0], "the first column is kept");
var y = r.getPosition(ball)[1];
check(y > (COUNT - 1) * GAP && y < LENGTH + 3, "the ball rests on the lattice: y " + y);
near(r.physicsGetLinearVelocity(ball), [0, 0], "the ball is at rest", 1);
done();
