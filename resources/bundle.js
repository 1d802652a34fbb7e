// The self-test bundle of "vantrel --verify": a screen with an input, a scrolling list, a button
// that pushes a second screen (whose first button goes back), a badge widget that goes away on
// a tap outside it and a screen that follows drags; a 3D scene with lit geometry that follows
// drags; a 2D scene with a box that falls onto the floor.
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
      {type: "input", _style: {width: 320, height: 36, marginTop: 12, fontSize: 16, placeholder: "Type here"},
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
  var scene = c.createScene();
  var camera = c.createEntity();
  c.attachCameraToAR(scene, camera);
  c.setCameraProjection(scene, 60, 0.1, 100);
  c.setSkybox(scene, 0x1d2230);
  var sun = c.createEntity();
  c.createSunLight(sun, 0.3, -1, -0.5, 100000, 0xffffff, 0);
  c.addEntityToScene(scene, sun);
  c.setDefaultIbl(scene, 30000);
  c.openScene(scene);
  var spin = {yaw: 0};
  c.setEarlyUpdate(function () {});
  ui.registerTouchStartEvent(function (id, x) {
    var startX = x;
    return {onMove: function (event) { spin.yaw = (event.clientX - startX) * 0.5; }, onEnd: function () {}};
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
  r.physicsConfigure(0, -900, 1, 4);
  r.physicsAddBox(r.physicsCreateBody(floor, 0), 400, 10, 0, 0, 1, 0.6, 0, false);
  r.physicsAddBox(r.physicsCreateBody(box, 2), 24, 24, 0, 0, 1, 0.6, 0, false);
  r.openScene(scene2d);
})();
