// Key focus among input and text-area nodes through the runner: presses, Tab and Shift+Tab in
// tree order past buttons and plain views, the text area's own Tab, and "fl" before the next
// field's typing, "bl" before the next field's "fl".
var log = [];
function listening(name, node) {
  node.cl = [function (t) { log.push(name + " cl " + t); }];
  node.fl = [function () { log.push(name + " fl"); }];
  node.bl = [function () { log.push(name + " bl"); }];
  return node;
}
function taken() { var out = log.join("|"); log = []; return out; }
function value(node) { return _creatorUI.getTextValue(node._id); }
function pressAt(node) {
  var r = rectOf(node);
  test.mouse("down", r[0] + 3, r[1] + r[3] / 2);
  test.mouse("up", r[0] + 3, r[1] + r[3] / 2);
}

var a = listening("a", {type: "input", _value: "alpha"});
var button = {type: "button", _style: {width: 100, height: 30, backgroundColor: "#0000ff"}};
button._emitTouchStart = function () { log.push("button start"); return null; };
button._emitClick = function () { log.push("button click"); };
var b = listening("b", {type: "input"});
var plain = {type: "view", _interactive: true, _style: {width: 100, height: 30}};
var area = listening("area", {type: "textarea"});
var c = listening("c", {type: "input"});
var col = {type: "view", _style: {position: "absolute", left: 20, top: 20, width: 300, alignItems: "flex-start"},
           children: [a, button, {type: "view", children: [b, plain, area]}, c]};
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [col]});

var cases = [];

// Tab and Shift+Tab: tree order, buttons and plain views skipped, wrapping; a text area keeps a
// plain Tab as a character and is left with Ctrl+Tab or Ctrl+Shift+Tab.
[
  {keys: [["Tab"]], expect: "a fl"},
  {keys: [["Tab"]], expect: "a bl|b fl"},
  {keys: [["Tab"]], expect: "b bl|area fl"},
  {keys: [["Tab"]], expect: "area cl \t"},
  {keys: [["Tab", "ctrl"]], expect: "area bl|c fl"},
  {keys: [["Tab"]], expect: "c bl|a fl"},
  {keys: [["Tab", "shift"]], expect: "a bl|c fl"},
  {keys: [["Tab", "shift"]], expect: "c bl|area fl"},
  {keys: [["Tab", "ctrl+shift"]], expect: "area bl|b fl"},
  {keys: [["Tab", "alt"], ["Tab", "meta"]], expect: ""},
].forEach(function (c, i) {
  cases.push([10, function () {
    c.keys.forEach(function (k) { test.key(k[0], k[1]); });
    same(taken(), c.expect, "focus step " + i + " (" + c.keys.join(" ") + ")");
  }]);
});

// A field reached by Tab selects its text, so typing replaces it.
cases.push([30, function () {
  test.key("Tab", "shift");
  test.text("A");
  same(value(a), "A", "typing replaces the text Tab selected");
  same(taken(), "b bl|a fl|a cl A", "blur, focus, edit");
}]);

// Presses: a field takes the focus; a button and a plain view leave it where it is; a press on
// the focused field tells nobody.
cases.push([30, function () {
  pressAt(b);
  pressAt(b);
  same(taken(), "a bl|b fl", "a press focuses the field once");
  pressAt(button);
  pressAt(plain);
  same(taken(), "button start|button click", "buttons and plain views take no key focus");
  test.text("typed");
  same([value(b), taken()], ["typed", "b cl typed"], "the text still reaches the field");
  pressAt(area);
  test.key("End", "ctrl");
  test.key("Tab");
  test.text("x");
  same(value(area), "\t\tx", "a pressed text area takes the keys");
  same(taken(), "b bl|area fl|area cl \t\t|area cl \t\tx", "in order");
}]);

// Hiding the focused field, or a view holding it, lets the focus go: typing changes no text
// nobody sees, and Tab passes hidden fields by. A blur listener may even remove the field.
var d = listening("d", {type: "input"});
var holder = {type: "view", children: [d]};
var e = listening("e", {type: "input"});
cases.push([30, function () {
  _creatorUI.insertNode(4, col._id, holder);
  _creatorUI.insertNode(5, col._id, e);
}]);
[
  {what: "the field hidden", field: b, hidden: b, name: "b"},
  {what: "its holder hidden", field: d, hidden: holder, name: "d"},
].forEach(function (h) {
  cases.push([30, function () {
    pressAt(h.field);
    taken();
    var before = value(h.field);
    _creatorUI.updateStyle(h.hidden._id, "display", "none");
    same(taken(), h.name + " bl", h.what + ": blurred at once");
    test.text("unseen");
    same(value(h.field), before, h.what + ": no text reaches it");
    for (var i = 0; i < 6; i++) test.key("Tab");
    check(log.length > 0 && log.indexOf(h.name + " fl") < 0, h.what + ": Tab passes it by: " + log.join("|"));
    check(log.join("|").indexOf("unseen") < 0, h.what + ": the text went nowhere");
    log = [];
    _creatorUI.updateStyle(h.hidden._id, "display", "flex");
  }]);
});
cases.push([30, function () {
  e.bl.push(function () { _creatorUI.removeNode(col._id, e); });
  pressAt(e);
  taken();
  _creatorUI.updateStyle(e._id, "display", "none");
  same(taken(), "e bl", "a blur listener removing its hidden field");
  same(e._id, 0, "the field is gone");
  pressAt(c);
  taken();
}]);

// Removing the focused field lets the focus go; keys then reach nobody's field.
cases.push([30, function () {
  pressAt(c);
  taken();
  _creatorUI.removeNode(col._id, c);
}]);
cases.push([30, function () {
  same(taken(), "c bl", "the removed field is told");
  test.text("lost");
  test.key("Tab");
  same(taken(), "a fl", "Tab starts again at the first field");
  same(value(a), "A", "the text reached no field");
}]);

steps(cases);
