// Listeners that remove what is running them, and handles that the core gives again: a list's
// scroll listener that removes the list while it refreshes, the self-test scroll whose listener
// removes its scrollable, a blur listener that hides its own widget, updates queued for a node
// that is removed before they land, and a screen covered by a router push.
function rows(count) {
  var list = [];
  for (var i = 0; i < count; i++) list.push({type: "view", _style: {height: 100, flexShrink: 0}});
  return list;
}
function screenOf(children, extra) {
  var node = {type: "screen", _style: {width: "100%", height: "100%", alignItems: "flex-start"}, children: children};
  for (var k in extra) node[k] = extra[k];
  return node;
}
function stillWorks(what) {
  var probe = {type: "view", _style: {width: 123, height: 45}};
  _creatorUI.openScreen(screenOf([probe]));
  same(rectOf(probe), [0, 0, 123, 45], what + ": the next screen is built and laid out");
}
function press(node) {
  var r = rectOf(node);
  test.mouse("down", r[0] + 3, r[1] + r[3] / 2);
  test.mouse("up", r[0] + 3, r[1] + r[3] / 2);
}
function makeList(count) {
  var keys = [], estimates = [];
  for (var i = 0; i < count; i++) { keys.push("k" + i); estimates.push(50); }
  var list = {type: "vlist", _keys: keys, _estimates: estimates,
              _style: {position: "absolute", left: 0, top: 0, width: 300, height: 200}};
  list._syncWindow = function (removed, added) {
    added.forEach(function (key) { _creatorUI.vlistMount(list, key, {type: "view", _style: {height: 50}}); });
  };
  return list;
}
var log = [];
var list, screen, other, input, reused, scroller;

steps([
  // A list scrolled to its end loses keys above its window (no window change): the refresh shrinks
  // the document, the scroll view moves back inside it and reports the offset to "sl", whose
  // listener removes the list and flushes at once.
  [30, function () {
    list = makeList(100);
    other = {type: "view", _style: {width: 10, height: 10}};
    screen = screenOf([list, other]);
    _creatorUI.openScreen(screen);
  }],
  [50, function () {
    _creatorUI.command(list, "scrollToEnd");
  }],
  [50, function () {
    list.sl = [function (y) {
      log.push("sl " + y);
      if (!list._id) return;
      _creatorUI.removeNode(screen._id, list);
      _creatorUI.updateStyle(other._id, "width", 20);
    }];
    _creatorUI.vlistRemoveKeys(list, ["k0", "k1", "k2", "k3", "k4", "k5"]);
  }],
  [50, function () {
    check(log.length >= 1, "the list's scroll listener ran: " + log.join(", "));
    same(list._id, 0, "the list removed itself from its scroll listener during the refresh");
    log = [];
    // The same through keys inserted above the window, which the core answers with a scroll
    // correction, and through a scroll command.
    list = makeList(50);
    screen = screenOf([list, other = {type: "view", _style: {width: 10, height: 10}}]);
    _creatorUI.openScreen(screen);
  }],
  [50, function () {
    _creatorUI.command(list, "scrollTo", 1000);
  }],
  [50, function () {
    list.sl = [function () {
      if (!list._id) return;
      _creatorUI.removeNode(screen._id, list);
      _creatorUI.updateStyle(other._id, "width", 20);
    }];
    _creatorUI.vlistInsertKeys(list, 0, ["n1", "n2", "n3", "n4"], [50, 50, 50, 50]);
    same(list._id, 0, "the list removed itself from the corrected scroll");
    list = makeList(50);
    screen = screenOf([list, other = {type: "view", _style: {width: 10, height: 10}}]);
    _creatorUI.openScreen(screen);
  }],
  [50, function () {
    list.sl = [function () {
      if (!list._id) return;
      _creatorUI.removeNode(screen._id, list);
      _creatorUI.updateStyle(other._id, "width", 20);
    }];
    _creatorUI.command(list, "scrollTo", 500);
  }],
  [50, function () {
    same(list._id, 0, "the list removed itself from the scroll a command made");
    stillWorks("list refresh");
  }],
  // The self-test scroll reads the offset after the listeners ran: here they remove the
  // scrollable and flush, which lets go of its views.
  [30, function () {
    scroller = {type: "scrollable", _style: {width: 200, height: 200}, children: rows(10)};
    other = {type: "view", _style: {width: 10, height: 10}};
    screen = screenOf([scroller, other]);
    scroller.sl = [function () {
      _creatorUI.removeNode(screen._id, scroller);
      _creatorUI.updateStyle(other._id, "width", 20);
    }];
    _creatorUI.openScreen(screen);
  }],
  [50, function () {
    var offset = test.scrollFirst(300);
    same(offset, 300, "the self-test scroll answers the offset it reached");
    same(scroller._id, 0, "its listener removed the scrollable");
  }],
  [50, function () { stillWorks("self-test scroll"); }],
  // A blur listener that hides its own widget while the widget is being hidden.
  [30, function () {
    var field = {type: "input", _style: {width: 200, height: 30}};
    var widget = {type: "widget", _style: {width: "100%", height: "100%"}, children: [field]};
    field.bl = [function () { log.push("bl"); _creatorUI.hideWidget(widget); }];
    _creatorUI.showWidget(widget);
    press(field);
    test.text("x");
    _creatorUI.hideWidget(widget);
    same(log, ["bl"], "the blur listener ran once");
    same([widget._id, field._id], [0, 0], "the widget is hidden");
    log = [];
    // A blur listener that closes the screen while a new screen replaces it.
    input = {type: "input", _style: {width: 200, height: 30}};
    input.bl = [function () { log.push("bl"); _creatorUI.closeScreen(); }];
    _creatorUI.openScreen(screenOf([input]));
  }],
  [30, function () {
    press(input);
    test.text("y");
    _creatorUI.openScreen(screenOf([{type: "view", _style: {width: 10, height: 10}}]));
  }],
  [50, function () {
    same(log, ["bl"], "the blur listener of the replaced screen ran");
    log = [];
    stillWorks("blur");
  }],
  // Updates queued just before a removal: a new node that the core gives the freed handle takes
  // none of them.
  [30, function () {
    var parent = {type: "view", _style: {width: 300}};
    _creatorUI.openScreen(screenOf([parent]));
    reused = null;
    for (var attempt = 0; attempt < 20 && !reused; attempt++) {
      var old = {type: "input", _style: {width: 100, height: 30}};
      _creatorUI.insertNode(0, parent._id, old);
      var id = old._id;
      _creatorUI.updateNode(id, "value", "old value");
      _creatorUI.removeNode(parent._id, old);
      var fresh = {type: "input", _style: {width: 100, height: 30}};
      _creatorUI.insertNode(0, parent._id, fresh);
      if (fresh._id === id) reused = fresh;
      else _creatorUI.removeNode(parent._id, fresh);
    }
    if (!reused) console.log("note: the core gave no freed handle again; the queued update case checks nothing");
  }],
  [50, function () {
    if (reused) same(_creatorUI.getTextValue(reused._id), "", "the new field shows none of the old one's value");
    stillWorks("queued updates");
  }],
  // A screen opened with openScreen, then covered by a router push, then replaced by another
  // openScreen: it closes (its "cl" listeners run) and its held button is let go.
  [30, function () {
    var button = {type: "button", _style: {width: 100, height: 40, backgroundColor: "#00ff00"}};
    button._emitTouchStart = function () { return null; };
    var covered = screenOf([button], {cl: [function () { log.push("cl covered"); }]});
    _creatorUI.openScreen(covered);
    var r = rectOf(button);
    test.mouse("down", r[0] + 10, r[1] + 10);
    same(_creatorUI.isButtonPressed(button._id), true, "the button is held");
    var id = button._id;
    _creatorUI.routerPush(screenOf([], {cl: [function () { log.push("cl pushed"); }]}));
    _creatorUI.openScreen(screenOf([]));
    test.mouse("up", r[0] + 10, r[1] + 10);
    same(_creatorUI.isButtonPressed(id), false, "the covered screen's button is let go");
    same(log, ["cl covered", "cl pushed"], "the covered and the pushed screens closed");
    same([covered._id, button._id], [0, 0], "the covered screen is forgotten");
    _creatorUI.updateStyle(id, "width", 300);
    _creatorUI.mergeStyle(id, {height: 300});
  }],
  [50, function () { stillWorks("covered screen"); }],
  // Widgets laid out after a resize: a widget's layout listener hides every widget, itself too.
  [30, function () {
    var widgets = [];
    for (var i = 0; i < 3; i++) {
      var w = {type: "widget", _style: {width: "100%", height: "100%"}, children: [{type: "view", _style: {width: 10, height: 10}}]};
      w.ll = [function () { if (resized) widgets.forEach(function (o) { _creatorUI.hideWidget(o); }); }];
      widgets.push(w);
    }
    var resized = false;
    widgets.forEach(function (w) { _creatorUI.showWidget(w); });
    resized = true;
    test.resize(640, 480);
    same(widgets.filter(function (w) { return w._id; }).length, 0, "the listener hid every widget");
    widgets.forEach(function (w) { _creatorUI.hideWidget(w); });
    test.resize(800, 600);
  }],
  [50, function () { stillWorks("widget layout"); }],
]);
