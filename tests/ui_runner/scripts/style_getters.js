// Script objects that native code reads are script code too: a getter (or a proxy, or a
// conversion) may close the screen, remove the node or its parent, or open another screen that
// the core builds on the freed layout nodes. Each case ends with the process alive, nothing
// applied to a node that is gone or to a new node that took its handle, and the next screen
// built and laid out as usual.
function box(extra) {
  var style = {width: 100, height: 40, flexShrink: 0};
  for (var k in extra) style[k] = extra[k];
  return {type: "view", _style: style};
}
function screenOf(children, extra) {
  var node = {type: "screen", _style: {width: "100%", height: "100%", alignItems: "flex-start"}, children: children};
  for (var k in extra) node[k] = extra[k];
  return node;
}
// A screen whose box is laid out where it should be: the UI still works.
function stillWorks(what) {
  var probe = box({width: 123, height: 45});
  _creatorUI.openScreen(screenOf([probe]));
  same(rectOf(probe), [0, 0, 123, 45], what + ": the next screen is built and laid out");
}
// Many new nodes, so that one of them likely takes a handle freed a moment before.
function crowd() {
  var list = [];
  for (var i = 0; i < 40; i++) list.push(box({}));
  return list;
}
var opened = [];

steps([
  // mergeStyle: a getter closes the screen; the entries after it apply nothing, and a screen
  // opened by the getter keeps its own styles.
  [30, function () {
    var node = box({});
    _creatorUI.openScreen(screenOf([node]));
    var others;
    var style = {};
    Object.defineProperty(style, "opacity", {enumerable: true, get: function () {
      others = crowd();
      _creatorUI.openScreen(screenOf(others));
      return 0.5;
    }});
    style.width = 321;
    style.height = 12;
    _creatorUI.mergeStyle(node._id, style);
    same(node._id, 0, "mergeStyle: the node went with its screen");
    check(others.every(function (o) { return rectOf(o)[2] === 100; }), "mergeStyle: the new screen's nodes keep their width");
    stillWorks("mergeStyle");
  }],
  // mergeStyle: a nested layer object (onPressed) whose getter removes the node.
  [30, function () {
    var node = box({}), parent = {type: "view", children: [node]};
    var screen = screenOf([parent]);
    _creatorUI.openScreen(screen);
    var pressed = {};
    Object.defineProperty(pressed, "backgroundColor", {enumerable: true, get: function () {
      _creatorUI.removeNode(screen._id, parent);
      _creatorUI.insertNode(0, screen._id, {type: "view", children: crowd()});
      return "#ff0000";
    }});
    pressed.opacity = 0.1;
    _creatorUI.mergeStyle(node._id, {onPressed: pressed, width: 250, $focused: {opacity: 0.2}});
    same(node._id, 0, "nested layer: the node was removed by the getter");
    stillWorks("nested layer");
  }],
  // A proxy as a nested layer object: listing its keys closes the screen.
  [30, function () {
    var node = box({});
    _creatorUI.openScreen(screenOf([node]));
    var handler = {
      ownKeys: function () { _creatorUI.closeScreen(); _creatorUI.openScreen(screenOf(crowd())); return ["width", "height"]; },
      getOwnPropertyDescriptor: function () { return {enumerable: true, configurable: true, value: 10}; },
      get: function () { return 10; },
    };
    _creatorUI.mergeStyle(node._id, {onLandscape: new Proxy({}, handler), opacity: 0.5});
    same(node._id, 0, "proxy: closed");
    stillWorks("proxy");
  }],
  // A getter that throws: the value is skipped, the rest still applies.
  [30, function () {
    var node = box({});
    _creatorUI.openScreen(screenOf([node]));
    var style = {};
    Object.defineProperty(style, "height", {enumerable: true, get: function () { throw new Error("no height"); }});
    style.width = 77;
    _creatorUI.mergeStyle(node._id, style);
  }],
  [30, function () {
    var nodes = _creatorUI;
    check(nodes !== undefined, "a throwing getter ends nothing");
    stillWorks("throwing getter");
  }],
  // animateTo and animateFrom: staging reads the style object, nested objects included.
  [30, function () {
    var node = box({}), other = box({});
    _creatorUI.openScreen(screenOf([node, other]));
    var style = {opacity: 0.5};
    Object.defineProperty(style, "width", {enumerable: true, get: function () {
      _creatorUI.closeScreen();
      _creatorUI.openScreen(screenOf(crowd()));
      return 300;
    }});
    style.height = 99;
    _creatorUI.animateTo(node._id, style);
    var nested = {};
    Object.defineProperty(nested, "opacity", {enumerable: true, get: function () { _creatorUI.closeScreen(); return 1; }});
    var survivor = box({});
    _creatorUI.openScreen(screenOf([survivor]));
    _creatorUI.animateFrom(survivor._id, {onPressed: nested, width: 10, duration: 10});
    same(survivor._id, 0, "animateFrom: closed while staging");
  }],
  [300, function () { stillWorks("animations"); }],
  // _style while a screen is built: the getter closes the screen being built; building stops,
  // the screen is never opened and no view goes on display.
  [30, function () {
    var later = box({});
    var style = {width: 10};
    Object.defineProperty(style, "height", {enumerable: true, get: function () { _creatorUI.closeScreen(); return 10; }});
    var doomed = box({});
    doomed._style = style;
    var screen = screenOf([doomed, {type: "view", children: [later, box({})]}],
                          {ol: [function () { opened.push("doomed"); }]});
    _creatorUI.openScreen(screen);
    same([screen._id, doomed._id, !later._id], [0, 0, true], "build: nothing of the closed screen stays");
    same(opened, [], "build: a screen closed while it was built never opens");
    stillWorks("build closed");
  }],
  // _style while a screen is built: the getter opens another screen (ids restart, handles are
  // freed and given again) and the first build must stop.
  [30, function () {
    var inner;
    var style = {};
    Object.defineProperty(style, "width", {enumerable: true, get: function () {
      inner = screenOf(crowd(), {ol: [function () { opened.push("inner"); }]});
      _creatorUI.openScreen(inner);
      return 50;
    }});
    var outerNode = {type: "view", _style: style, children: crowd()};
    var outer = screenOf([outerNode, box({})], {ol: [function () { opened.push("outer"); }]});
    _creatorUI.openScreen(outer);
    same(opened, ["inner"], "build replaced: only the inner screen opens");
    same(outer._id, 0, "build replaced: the outer screen is gone");
    check(inner.children.every(function (o) { return rectOf(o)[2] === 100; }), "build replaced: the inner screen is intact");
    opened = [];
    stillWorks("build replaced");
  }],
  // The same through the router: a push whose build is closed is not pushed.
  [30, function () {
    var root = screenOf([box({})]);
    _creatorUI.routerOpen(root);
    var style = {};
    Object.defineProperty(style, "width", {enumerable: true, get: function () { _creatorUI.openScreen(screenOf(crowd())); return 5; }});
    var pushed = screenOf([{type: "view", _style: style}], {ol: [function () { opened.push("pushed"); }]});
    _creatorUI.routerPush(pushed);
    same(opened, [], "router: the push built under a closed stack never opens");
    same(pushed._id, 0, "router: it is gone");
    _creatorUI.routerPop(-1);
    stillWorks("router");
  }],
  // Other reads while building: "type", "_classes" (Array.from runs the iterator), "children"
  // elements and "_value", each removing the parent of the node being built.
  [30, function () {
    var screen, parent;
    function remover(value) {
      return function () { if (parent._id) _creatorUI.removeNode(screen._id, parent); return value; };
    }
    var cases = [
      function (n) { Object.defineProperty(n, "type", {get: remover("view")}); },
      function (n) { n._classes = {[Symbol.iterator]: function* () { remover("x")(); yield "a"; yield "b"; }}; },
      function (n) { n.type = "input"; Object.defineProperty(n, "_value", {get: remover("text")}); },
      function (n) { n.children = [box({})]; Object.defineProperty(n.children, 0, {get: remover(box({}))}); },
      function (n) { Object.defineProperty(n, "_text", {get: remover("t")}); n.type = "text"; },
    ];
    cases.forEach(function (prepare, i) {
      var node = {type: "view", _style: {width: 10, height: 10}};
      prepare(node);
      parent = {type: "view", children: [node, box({})]};
      screen = screenOf([parent]);
      _creatorUI.openScreen(screen);
      same([!parent._id, !node._id], [true, true], "build read " + i + ": the removed parent and its node are forgotten");
      _creatorUI.openScreen(screenOf([box({})]));
      // The same through insertNode under a live screen.
      parent = {type: "view"};
      screen = screenOf([parent]);
      _creatorUI.openScreen(screen);
      var late = {type: "view", _style: {width: 10, height: 10}};
      prepare(late);
      _creatorUI.insertNode(0, parent._id, late);
      same([!parent._id, !late._id], [true, true], "insert read " + i + ": forgotten");
    });
  }],
  [50, function () { stillWorks("build reads"); }],
  // setContent: a getter in the old children removes the parent; the new children are not
  // built under it.
  [30, function () {
    var kid = box({}), parent = {type: "view", children: [kid]}, screen = screenOf([parent]);
    _creatorUI.openScreen(screen);
    var old = [kid];
    Object.defineProperty(old, 1, {get: function () { _creatorUI.removeNode(screen._id, parent); return box({}); }});
    var fresh = [box({}), box({})];
    _creatorUI.setContent(parent._id, old, fresh);
    same([parent._id, kid._id, fresh[0]._id], [0, 0, undefined], "setContent: nothing is built under the removed parent");
    // A getter of a new child that removes the parent.
    var p2 = {type: "view"};
    _creatorUI.openScreen(screenOf([p2]));
    var later = [box({}), box({})];
    Object.defineProperty(later, 0, {get: function () { _creatorUI.closeScreen(); return box({}); }});
    _creatorUI.setContent(p2._id, [], later);
    same(later[1]._id, undefined, "setContent: the screen closed by a child's getter builds nothing more");
  }],
  [50, function () { stillWorks("setContent"); }],
  // Virtual lists: settings, keys and estimates are script values whose reads may remove the
  // list (and flush its screen, which lets go of its view), at build time and through the list
  // calls.
  [30, function () {
    var screen, list;
    list = {type: "vlist", _keys: ["a", "b"], _estimates: [20, 20], _style: {width: 100, height: 100},
            _syncWindow: function (removed, added) {
              added.forEach(function (k) { _creatorUI.vlistMount(list, k, box({})); });
            }};
    Object.defineProperty(list, "_overscan", {get: function () {
      _creatorUI.removeNode(screen._id, list);
      return 100;
    }});
    screen = screenOf([list]);
    _creatorUI.openScreen(screen);
    same(list._id, 0, "vlist build: the list removed by a setting's getter is forgotten");
  }],
  [30, function () {
    var screen, keep;
    function fresh() {
      keep = {type: "vlist", _keys: ["a"], _estimates: [20], _style: {width: 100, height: 100},
              _syncWindow: function (removed, added) {
                added.forEach(function (k) { _creatorUI.vlistMount(keep, k, box({})); });
              }};
      screen = screenOf([keep, box({})]);
      _creatorUI.openScreen(screen);
    }
    function removeAndFlush() {
      if (!keep._id) return;
      _creatorUI.removeNode(screen._id, keep);
      _creatorUI.updateStyle(screen.children[1]._id, "opacity", 0.5);
    }
    var remover = {toString: function () { removeAndFlush(); return "k"; }};
    var removing = [10];
    Object.defineProperty(removing, 1, {get: function () { removeAndFlush(); return 10; }});
    var calls = [
      function () { _creatorUI.vlistSetKeys(keep, ["x", "y"], removing); },
      function () { _creatorUI.vlistInsertKeys(keep, 0, [remover], [10]); },
      function () { _creatorUI.vlistRemoveKeys(keep, [remover]); },
      function () { _creatorUI.vlistInvalidate(keep, remover); },
      function () { _creatorUI.command(keep, "scrollToKey", remover); },
      function () { _creatorUI.command(keep, "scrollTo", {valueOf: function () { removeAndFlush(); return 30; }}); },
      function () { _creatorUI.vlistMount(keep, remover, box({})); },
    ];
    calls.forEach(function (call, i) {
      fresh();
      call();
      same(keep._id, 0, "vlist call " + i + ": the list removed itself");
    });
  }],
  [50, function () { stillWorks("lists"); }],
]);
