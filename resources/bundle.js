// The self-test bundle of "vantrel --verify": a screen with an input, a scrolling list, a button
// that pushes a second screen (whose first button goes back), a badge widget that goes away on
// a tap outside it and a screen that follows drags; a 3D scene with a lit cube that turns when
// dragged; a 2D scene with a box that falls onto the floor.
(function () {
  var ui = _creatorUI;

  function text(value, style) {
    return {type: "text", _text: value, _style: style || {}};
  }

  function button(label, onClick) {
    return {
      type: "button",
      _style: {backgroundColor: "#2f6fed", borderRadius: 8, paddingTop: 10, paddingBottom: 10, paddingLeft: 18,
               paddingRight: 18, marginTop: 12, alignItems: "center"},
      children: [text(label, {color: "#ffffff", fontSize: 16})],
      _emitTouchStart: function () { return null; },
      _emitClick: function () { onClick(); }
    };
  }

  function rows(count) {
    var list = [];
    for (var i = 0; i < count; i++) {
      list.push({type: "view", _style: {height: 40, flexShrink: 0, justifyContent: "center", paddingLeft: 12,
                                         backgroundColor: i % 2 ? "#ffffff" : "#e3e8f2"},
                 children: [text("Row " + (i + 1), {fontSize: 14, color: "#1d2230"})]});
    }
    return list;
  }

  // ---- UI ---------------------------------------------------------------------------------
  var typed = [];
  var dragged = {moves: 0, ended: false};
  var back = {type: "screen", _style: {backgroundColor: "#eef6ee", alignItems: "center", justifyContent: "center"},
              children: [button("Back", function () { ui.routerPop(-1); }),
                         text("Second screen", {fontSize: 22, color: "#1d2230", marginTop: 12})]};
  var home = {
    type: "screen",
    _style: {backgroundColor: "#f4f5f7", padding: 24},
    _emitTouchStart: function () {
      return {
        onMove: function () { dragged.moves++; },
        onEnd: function () { dragged.ended = true; }
      };
    },
    children: [
      button("Next screen", function () { ui.routerPush(back); }),
      text("Vantrel self-test", {fontSize: 28, color: "#1d2230", marginTop: 12}),
      {type: "input", _style: {width: 320, height: 36, marginTop: 12, fontSize: 16, color: "#1d2230",
                               placeholder: "Type here"},
       cl: [function (value) { typed.push(value); }]},
      {type: "scrollable", _style: {width: 320, height: 160, marginTop: 12, flexShrink: 0}, children: rows(20)}
    ]
  };
  ui.routerOpen(home, function () {}, true);

  var badge = {type: "widget", _style: {position: "absolute", right: 24, top: 24, width: 160, height: 48,
                                        backgroundColor: "#ffcc33", borderRadius: 12, alignItems: "center",
                                        justifyContent: "center"},
               children: [text("Tap outside", {fontSize: 14, color: "#1d2230"})]};
  badge.otl = [function () { ui.hideWidget(badge); }];
  ui.showWidget(badge);

  // ---- 3D -----------------------------------------------------------------------------------
  var c = _creator;

  // A cube of side 2 centred on its entity: four vertices per face, so each face has its own
  // normal.
  function cubeMesh() {
    var faces = [
      [[1, 0, 0], [0, 0, -1], [0, 1, 0]], [[-1, 0, 0], [0, 0, 1], [0, 1, 0]],
      [[0, 1, 0], [1, 0, 0], [0, 0, -1]], [[0, -1, 0], [1, 0, 0], [0, 0, 1]],
      [[0, 0, 1], [1, 0, 0], [0, 1, 0]], [[0, 0, -1], [-1, 0, 0], [0, 1, 0]]
    ];
    var corners = [[-1, -1], [1, -1], [1, 1], [-1, 1]];
    var positions = new Float32Array(24 * 3), normals = new Float32Array(24 * 3), uvs = new Float32Array(24 * 2);
    var indices = new Uint16Array(36);
    faces.forEach(function (face, f) {
      var n = face[0], u = face[1], v = face[2];
      corners.forEach(function (corner, k) {
        var i = f * 4 + k;
        for (var axis = 0; axis < 3; axis++) {
          positions[i * 3 + axis] = n[axis] + corner[0] * u[axis] + corner[1] * v[axis];
          normals[i * 3 + axis] = n[axis];
        }
        uvs[i * 2] = (corner[0] + 1) / 2;
        uvs[i * 2 + 1] = (corner[1] + 1) / 2;
      });
      indices.set([f * 4, f * 4 + 1, f * 4 + 2, f * 4, f * 4 + 2, f * 4 + 3], f * 6);
    });
    return {positions: positions, normals: normals, uvs: uvs, indices: indices};
  }

  var scene = c.createScene();
  var camera = c.createEntity();
  c.attachCameraToAR(scene, camera);
  c.setCameraProjection(scene, 60, 0.1, 100);
  c.setSkybox(scene, 0x1d2230);
  var sun = c.createEntity();
  c.createSunLight(sun, -0.2, -0.8, -1, 100000, 0xffffff, 0);
  c.addEntityToScene(scene, sun);
  c.setDefaultIbl(scene, 30000);

  var material = c.createMaterial(_creatorUtils.fetchLocal("materials/lit.filamat"));
  c.setUniformRgb(material, "baseColor", 0xf28c28);
  c.setUniformFloat(material, "roughness", 0.5);
  var cube = c.createEntity();
  var mesh = cubeMesh();
  c.setMesh(cube, material, mesh.positions, mesh.normals, mesh.indices, mesh.uvs, 0);
  c.setPosition(cube, 0, 0, -5);
  var turn = {yaw: 35, pitch: 25};
  function pose() { c.setEulerAngles(cube, turn.pitch, turn.yaw, 0, 1); }
  pose();
  c.addEntityToScene(scene, cube);
  c.openScene(scene);

  // Dragging over the scene turns the cube.
  ui.registerTouchStartEvent(function () {
    return {
      onMove: function (event) { turn.yaw += event.deltaX * 0.5; turn.pitch += event.deltaY * 0.5; pose(); },
      onEnd: function () {}
    };
  });

  // ---- 2D -----------------------------------------------------------------------------------
  var r = _rezazad2o;
  var surface = _creatorCanvas.rasterize(0, 48, 48, 1, new Float32Array([6, 0, 25, 0, 0, 48, 48]), 7, ["#e0483c"]);
  var texture = r.createTextureFromCanvas(surface);
  var scene2d = r.createScene();
  r.sceneSetClearColor(scene2d, 1, 1, 1, 1);
  var box = r.createEntity();
  r.setSprite(box, texture);
  r.setSpriteSize(box, 48, 48);
  r.setPosition(box, 0, 160);
  r.addEntityToScene(scene2d, box);
  var floor = r.createEntity();
  r.setPosition(floor, 0, -260);
  r.addEntityToScene(scene2d, floor);
  r.physicsConfigure(0, -900, 100, 4);  // 100 points a metre: a 48-point box is about half a metre
  r.physicsAddBox(r.physicsCreateBody(floor, 0), 400, 10, 0, 0, 1, 0.6, 0, false);
  r.physicsAddBox(r.physicsCreateBody(box, 2), 24, 24, 0, 0, 1, 0.6, 0, false);
  r.openScene(scene2d);
})();
