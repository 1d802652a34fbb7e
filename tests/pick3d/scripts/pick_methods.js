// The pick methods of _creator in a real world: colliders set, replaced, hidden, destroyed and
// found through raycastView, pickable bodies first, and arguments that name nothing.
var c = _creator;
same(c.raycastView(400, 300), 0, "no pick before the engine");
c.createEngine(null);
c.physicsConfigure(0, 0, 0, 64);
var scene = c.createScene();
var camera = c.createEntity();
c.attachCameraToAR(scene, camera);
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: []});

var box = entityAt(0, 0, -10);
c.setColliderBox(box, 0, 0, 0, 1, 1, 1);
var ball = entityAt(3, 0, -10);
c.setColliderSphere(ball, 0, 0, 0, 0.5);
var ballPoint = pointOf(3, 0, -10);

steps([
  [30, function () {
    same(c.raycastView(400, 300), 0, "no pick while no scene is open");
    c.openScene(scene);
    same(c.raycastView(400, 300), box, "the box at the view's centre");
    same(c.raycastView(ballPoint[0], ballPoint[1]), ball, "the ball to the right");
    same(c.raycastView(10, 10), 0, "nothing in the corner");

    // Arguments that name nothing leave everything as it was.
    c.setColliderBox(box, 0, 0, 0, NaN, 1, 1);
    c.setColliderBox(box, "a", 0, 0, 1, 1, 1);
    c.setColliderBox(-1, 0, 0, 0, 1, 1, 1);
    c.setColliderSphere(box, 0, 0, 0);
    c.setColliderSphere(box, 0, 0, 0, Infinity);
    c.setColliderFromMesh(box, ball, 256);
    c.setColliderFromMesh(box, ball, 0);
    c.setColliderFromMesh(box, 1.5, 0);
    same(c.raycastView(400, 300), box, "refused sets change nothing");
    same([c.raycastView(NaN, 300), c.raycastView(400), c.raycastView(400, Infinity), c.raycastView()],
         [0, 0, 0, 0], "points that are no finite numbers pick nothing");

    // A collider offset in its entity's space; a sphere replaces the box.
    c.setColliderBox(box, 0, 5, 0, 1, 1, 1);
    same(c.raycastView(400, 300), 0, "the box moved up in its entity's space");
    c.setColliderSphere(box, 0, 0, 0, 2);
    var edge = pointOf(1.5, 0, -8.5);
    same(c.raycastView(edge[0], edge[1]), box, "the sphere of radius 2 replaced it");

    c.setScale(ball, 0.1, 0.1, 0.1);
    same(c.raycastView(ballPoint[0] + 5, ballPoint[1]), 0, "a shrunk ball");
    c.setScale(ball, 1, 1, 1);

    c.setVisible(box, false);
    same(c.raycastView(400, 300), 0, "a hidden entity is not picked");
    c.setVisible(box, true);
    same(c.raycastView(400, 300), box, "shown again");

    var body = entityAt(0, 0, -50);
    var bodyId = c.physicsCreateBox(body, 1, 1, 1, 0, 0);
    same(c.raycastView(400, 300), body, "a pickable body behind the sphere wins");
    c.physicsSetPickable(bodyId, false);
    same(c.raycastView(400, 300), box, "an unpickable one does not");

    c.destroyEntity(box);
    same(c.raycastView(400, 300), 0, "a destroyed entity is never answered");
    c.physicsSetPickable(bodyId, true);
    same(c.raycastView(400, 300), body, "the body again");
    c.closeScene();
    same(c.raycastView(400, 300), 0, "no pick after the close");
  }],
]);
