// The example project: two screens on the router, text, an image, buttons, a toast and a 3D
// scene beneath the home screen, started after the screen is shown, with a cube that turns when
// dragged.
(function () {
  var ui = _creatorUI;

  // The Vantrel mark: a picture drawn from SVG markup, sized by the style.
  var LOGO = '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">' +
    '<circle cx="32" cy="32" r="30" fill="#2f6fed"/>' +
    '<path d="M19 20 L32 45 L45 20" fill="none" stroke="#ffffff" stroke-width="7" stroke-linejoin="round"/>' +
    '</svg>';

  function logo() {
    return { type: "image", _style: { width: 72, height: 72, marginBottom: 16 }, _src: { svg: LOGO } };
  }

  function text(value, style) {
    return { type: "text", _text: value, _style: style || {} };
  }

  function button(label, colour, onClick) {
    return {
      type: "button",
      _style: {
        backgroundColor: colour, borderRadius: 8, paddingTop: 10, paddingBottom: 10,
        paddingLeft: 18, paddingRight: 18, marginTop: 12, alignItems: "center"
      },
      children: [text(label, { color: "#ffffff", fontSize: 16 })],
      _emitTouchStart: function () { return null; },
      _emitClick: function () { onClick(); }
    };
  }

  function page(title, detail, background, buttons, picture) {
    return {
      type: "screen",
      _style: { backgroundColor: background, alignItems: "center", justifyContent: "center", padding: 24 },
      children: (picture ? [picture] : []).concat([
        text(title, { fontSize: 28, color: "#1d2230" }),
        text(detail, { fontSize: 15, color: "#4a5163", marginTop: 8 })
      ]).concat(buttons)
    };
  }

  function second() {
    var screen = page("Second screen", "It slid in from the right; Back slides it out.", "#e8f4ea", [
      button("Back", "#3b8b4f", function () { ui.routerPop(0); }),
      button("Say hello", "#6a4fd8", function () { ui.toast("Hello from the second screen", 1500); })
    ]);
    // Presses on a screen's own area pass through it to the 3D view beneath, background or
    // not: this one holds them, so that dragging on it does not turn the hidden cube.
    screen._interactive = true;
    screen._emitTouchStart = function () { return null; };
    return screen;
  }

  // The home page over a clear band at the bottom, where the 3D scene shows through.
  function home() {
    var top = page("Vantrel example", "Screens, text, an image, buttons, the router, toasts and 3D.", "#eef1f8", [
      button("Next screen", "#2f6fed", function () { ui.routerPush(second()); }),
      button("Show a toast", "#6a4fd8", function () { ui.toast("This is a toast", 2000); }),
      button("Back to the launcher", "#8a8f9c", function () { _creatorUtils.quit(); })
    ], logo());
    top.type = "view";
    top._style.flexGrow = 1;
    return {
      type: "screen",
      _style: { backgroundColor: "transparent" },
      children: [top, { type: "view", _style: { height: 200, flexShrink: 0 } }]
    };
  }

  // A cube of side 2 centred on its entity, four vertices per face so that each face has its
  // own normal.
  function cubeMesh() {
    var faces = [
      [[1, 0, 0], [0, 0, -1], [0, 1, 0]], [[-1, 0, 0], [0, 0, 1], [0, 1, 0]],
      [[0, 1, 0], [1, 0, 0], [0, 0, -1]], [[0, -1, 0], [1, 0, 0], [0, 0, 1]],
      [[0, 0, 1], [1, 0, 0], [0, 1, 0]], [[0, 0, -1], [-1, 0, 0], [0, 1, 0]]
    ];
    var corners = [[-1, -1], [1, -1], [1, 1], [-1, 1]];
    var mesh = {
      positions: new Float32Array(72), normals: new Float32Array(72), uvs: new Float32Array(48),
      indices: new Uint16Array(36)
    };
    faces.forEach(function (face, f) {
      var n = face[0], u = face[1], v = face[2];
      corners.forEach(function (corner, k) {
        var i = f * 4 + k;
        for (var axis = 0; axis < 3; axis++) {
          mesh.positions[i * 3 + axis] = n[axis] + corner[0] * u[axis] + corner[1] * v[axis];
          mesh.normals[i * 3 + axis] = n[axis];
        }
        mesh.uvs[i * 2] = (corner[0] + 1) / 2;
        mesh.uvs[i * 2 + 1] = (corner[1] + 1) / 2;
      });
      mesh.indices.set([f * 4, f * 4 + 1, f * 4 + 2, f * 4, f * 4 + 2, f * 4 + 3], f * 6);
    });
    return mesh;
  }

  // The 3D scene: a lit cube low in the view.
  function openScene() {
    var c = _creator;
    c.createEngine([]);
    var scene = c.createScene();
    c.attachCameraToAR(scene, c.createEntity());
    c.setCameraProjection(scene, 60, 0.1, 100);
    c.setSkybox(scene, 0x1d2230);
    var sun = c.createEntity();
    c.createSunLight(sun, -0.2, -0.8, -1, 100000, 0xffffff, 0);
    c.addEntityToScene(scene, sun);
    c.setDefaultIbl(scene, 30000);
    var packageId = _creatorUtils.fetchLocal("materials/lit.filamat");
    if (packageId >= 0) {
      var material = c.createMaterial(packageId);
      c.setUniformRgb(material, "baseColor", 0xf28c28);
      c.setUniformFloat(material, "roughness", 0.5);
      var cube = c.createEntity();
      var mesh = cubeMesh();
      c.setMesh(cube, material, mesh.positions, mesh.normals, mesh.indices, mesh.uvs, 0);
      c.setScale(cube, 0.6, 0.6, 0.6);
      c.setPosition(cube, 0, -3.55, -9);
      c.addEntityToScene(scene, cube);
      // Dragging across the scene turns the cube; left alone it stands still, and a still
      // scene costs nothing to show.
      var yaw = 35, pitch = 20;
      c.setEulerAngles(cube, pitch, yaw, 0, 1);
      ui.registerTouchStartEvent(function () {
        return {
          onMove: function (d) {
            yaw = (yaw + d.deltaX * 0.5) % 360;
            pitch = Math.max(-80, Math.min(80, pitch + d.deltaY * 0.5));
            c.setEulerAngles(cube, pitch, yaw, 0, 1);
          },
          onEnd: function () {}
        };
      });
    } else {
      console.log("[example] no materials/lit.filamat in the resource folder: the scene has no cube");
    }
    c.openScene(scene);
  }

  ui.routerOpen(home(), function () { console.log("[example] router changed"); }, false);
  console.log("[example] home screen shown");
  // The 3D scene starts once the home screen is on the window: the first 3D engine of a process
  // loads its GL stack (software GL takes a moment), so the screen comes first.
  var frames = 0;
  var waiting = setLoop(function () {
    if (++frames < 2) return;
    clearLoop(waiting);
    openScene();
  });
})();
