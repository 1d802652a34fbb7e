// Return in a single-line input ends the editing: its "bl" listeners are called, the value stays
// and the field keeps the focus, so typing goes on there. In a text area Return is a line break.
var log = [];
function listening(name, node) {
  node.cl = [function (t) { log.push(name + " cl " + t); }];
  node.fl = [function () { log.push(name + " fl"); }];
  node.bl = [function () { log.push(name + " bl " + _creatorUI.getTextValue(node._id)); }];
  return node;
}
function taken() { var out = log.join("|"); log = []; return out; }
function value(node) { return _creatorUI.getTextValue(node._id); }
function press(node) {
  var r = rectOf(node);
  test.mouse("down", r[0] + 3, r[1] + r[3] / 2);
  test.mouse("up", r[0] + 3, r[1] + r[3] / 2);
}
var field = listening("field", {type: "input", _style: {width: 300, height: 30}});
var area = listening("area", {type: "textarea", _style: {width: 300, height: 80}});
var submitting = {type: "input", _style: {width: 300, height: 30}};
var screen = {type: "screen", _style: {width: "100%", height: "100%", alignItems: "flex-start"},
              children: [field, area, submitting]};
_creatorUI.openScreen(screen);

steps([
  [30, function () {
    press(field);
    test.text("Hello");
    taken();
    test.key("Enter");
    same(taken(), "field bl Hello", "Return calls the blur listeners with the value kept");
    same(value(field), "Hello", "the value stays");
    // The focus stays: the next keys still edit the field.
    test.key("End");
    test.text("!");
    same(value(field), "Hello!", "typing after Return goes on in the field");
    same(taken(), "field cl Hello!", "no focus change was reported");
    test.key("Enter");
    same(taken(), "field bl Hello!", "each Return ends the editing again");
    test.key("NumpadEnter");
    same(taken(), "field bl Hello!", "the keypad's Enter ends it too");
    // Leaving the field later is a blur of its own.
    press(area);
    same(taken(), "field bl Hello!|area fl", "leaving the field");
    test.text("one");
    test.key("Enter");
    test.text("two");
    test.key("NumpadEnter");
    same(value(area), "one\ntwo\n", "Return in a text area breaks the line, on the keypad too");
    same(taken(), "area cl one|area cl one\n|area cl one\ntwo|area cl one\ntwo\n", "and reports the edits, no blur");
  }],
  // A blur listener that removes its own field on Return: nothing of it is touched afterwards.
  [30, function () {
    submitting.bl = [function () { _creatorUI.removeNode(screen._id, submitting); }];
    press(submitting);
    test.text("go");
    test.key("Enter");
    same(submitting._id, 0, "the field removed itself on Return");
    test.text("more");
    test.key("Enter");
  }],
]);
