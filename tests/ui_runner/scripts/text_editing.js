// Editing an input and a text area as a user does, through the runner's key, text and
// composition events: what the keys do to the value, the clipboard, undo and redo, input-method
// composition, and the "cl", "fl" and "bl" listeners with their order.
var log = [];
function listening(name, node) {
  node.cl = [function (t) { log.push(name + " cl " + t); }];
  node.fl = [function () { log.push(name + " fl " + arguments.length); }];
  node.bl = [function () { log.push(name + " bl " + arguments.length); }];
  return node;
}
var inp = listening("input", {type: "input", _style: {width: 300}});
var area = listening("area", {type: "textarea", _style: {width: 300}});
var fresher = listening("undo", {type: "input"});  // an undo history of its own
_creatorUI.openScreen({type: "screen", _style: {backgroundColor: "#000000", width: "100%", height: "100%"}, children: [
  {type: "view", _style: {position: "absolute", left: 20, top: 20, width: 400, alignItems: "flex-start"},
   children: [inp, area, fresher]}]});

function value(node) { return _creatorUI.getTextValue(node._id); }
function press(node) {
  var r = rectOf(node);
  test.mouse("down", r[0] + 3, r[1] + r[3] / 2);
  test.mouse("up", r[0] + 3, r[1] + r[3] / 2);
}
function keys(list) { list.forEach(function (k) { test.key(k[0], k[1]); }); }
function taken() { var out = log.join("|"); log = []; return out; }
// Empties the focused node and types `text`, leaving the caret at its end.
function fresh(text) {
  keys([["KeyA", "ctrl"], ["Backspace"]]);
  if (text) test.text(text);
  log = [];
}

var cases = [];

// The test interface refuses what no keyboard or input method sends.
cases.push([30, function () {
  same([test.key("Nope"), test.key(7), test.key(""), test.key("KeyA", "super"), test.key("KeyA", "shift+"),
        test.key("KeyA", "+ctrl"), test.key("KeyA", 2), test.text(""), test.text(5), test.text(), test.compose(3),
        test.compose("ab", 3), test.compose("ab", -1), test.compose("ab", 0.5), test.compose("ab", NaN),
        test.compose("\u65e5\u672c\u8a9e", 4)],
       [false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false],
       "bad arguments are refused");
  same([test.key("KeyA"), test.key("Escape", "shift+ctrl+alt+meta"), test.key("F5", undefined), test.text("x"),
        test.compose("ab", 0), test.compose("\u65e5\u672c\u8a9e", 3), test.compose("")],
       [true, true, true, true, true, true, true], "well-formed events are sent with nothing focused");
  same(value(inp) + value(area), "", "with no key view the text reaches no field");
  same(taken(), "", "nothing reported");
}]);

// Typing: a press focuses the input; keys insert nothing, only text does, and each edit is
// reported before the call returns.
cases.push([30, function () {
  press(inp);
  same(taken(), "input fl 0", "a press focuses the input");
  test.key("KeyH", "shift");
  same(value(inp), "", "a printable key inserts nothing");
  test.text("H");
  same(log, ["input cl H"], "the edit is reported before test.text returns");
  test.text("i, \u00e9t\u00e9 \ud83d\ude00");
  same(value(inp), "Hi, \u00e9t\u00e9 \ud83d\ude00", "the value at once");
  test.text("a\nb");
  same(value(inp), "Hi, \u00e9t\u00e9 \ud83d\ude00ab", "a field drops line breaks");
  same(taken(), "input cl H|input cl Hi, \u00e9t\u00e9 \ud83d\ude00|input cl Hi, \u00e9t\u00e9 \ud83d\ude00ab",
       "one report per event with the whole text");
}]);

// Editing keys: each case starts from its text with the caret at the end, sends its keys, then
// types "|" so the value shows where the caret or the selection was.
[
  {what: "Left twice", text: "one two three", keys: [["ArrowLeft"], ["ArrowLeft"]], expect: "one two thr|ee"},
  {what: "Home", text: "one two three", keys: [["Home"]], expect: "|one two three"},
  {what: "Ctrl+Right from the start", text: "one two three", keys: [["Home"], ["ArrowRight", "ctrl"]], expect: "one| two three"},
  {what: "Ctrl+Left", text: "one two three", keys: [["ArrowLeft", "ctrl"]], expect: "one two |three"},
  {what: "Shift+Left selects", text: "one two three", keys: [["ArrowLeft", "shift"], ["ArrowLeft", "shift"]], expect: "one two thr|"},
  {what: "Ctrl+Shift+Left selects a word", text: "one two three", keys: [["ArrowLeft", "shift+ctrl"]], expect: "one two |"},
  {what: "Shift+Home selects to the start", text: "one two three", keys: [["ArrowLeft"], ["Home", "shift"]], expect: "|e"},
  {what: "Left collapses a selection to its start", text: "one two three",
   keys: [["ArrowLeft", "shift"], ["ArrowLeft", "shift"], ["ArrowLeft"]], expect: "one two thr|ee"},
  {what: "Ctrl+A", text: "one two three", keys: [["Home"], ["KeyA", "ctrl"]], expect: "|"},
  {what: "Backspace", text: "one two three", keys: [["Backspace"]], edits: 1, expect: "one two thre|"},
  {what: "Ctrl+Backspace deletes a word", text: "one two three", keys: [["Backspace", "ctrl"]], edits: 1, expect: "one two |"},
  {what: "Delete", text: "one two three", keys: [["Home"], ["Delete"]], edits: 1, expect: "|ne two three"},
  {what: "Ctrl+Delete deletes a word", text: "one two three", keys: [["Home"], ["Delete", "ctrl"]], edits: 1, expect: "| two three"},
  {what: "Backspace deletes the selection", text: "one two three",
   keys: [["ArrowLeft", "ctrl+shift"], ["Backspace"]], edits: 1, expect: "one two |"},
  {what: "Backspace takes a whole character", text: "a\ud83d\ude00", keys: [["Backspace"]], edits: 1, expect: "a|"},
  // Return ends the editing: "bl" (the one report), the text stays and is selected whole.
  {what: "Enter in an input", text: "one", keys: [["Enter"]], edits: 1, expect: "|"},
  {what: "Alt+Left is not the field's", text: "one", keys: [["ArrowLeft", "alt"]], expect: "one|"},
  {what: "Up in an input", text: "one", keys: [["ArrowUp"]], expect: "one|"},
  {what: "Up in a text area", node: area, text: "abc\ndef", keys: [["ArrowUp"]], expect: "abc|\ndef"},
  {what: "Home in a text area is the line's start", node: area, text: "abc\ndef", keys: [["Home"]], expect: "abc\n|def"},
  {what: "Ctrl+Home in a text area", node: area, text: "abc\ndef", keys: [["Home", "ctrl"]], expect: "|abc\ndef"},
  {what: "Shift+Up in a text area selects a line's width", node: area, text: "abc\ndef", keys: [["ArrowUp", "shift"]], expect: "abc|"},
  {what: "Enter in a text area", node: area, text: "abc", keys: [["Enter"]], edits: 1, expect: "abc\n|"},
  {what: "Tab in a text area", node: area, text: "abc", keys: [["ArrowLeft"], ["Tab"]], edits: 1, expect: "ab\t|c"},
].forEach(function (c) {
  cases.push([10, function () {
    press(c.node || inp);
    fresh(c.text);
    keys(c.keys);
    same(log.length, c.edits || 0, c.what + ": edits reported");
    test.text("|");
    same(value(c.node || inp), c.expect, c.what);
    log = [];
  }]);
});

// The clipboard is the process's: what the script writes the fields paste, what they copy the
// script reads. Copying is no edit; a cut and each paste are one.
function clipboard() {
  var text = "(empty)";
  _creatorUtils.clipboardRead(function (t) { text = t; }, function () {});
  return text;
}
cases.push([30, function () {
  press(inp);
  fresh("copy me");
  keys([["Home"], ["ArrowRight", "ctrl+shift"], ["KeyC", "ctrl"]]);
  same(clipboard(), "copy", "Ctrl+C copies the selection");
  keys([["End"], ["KeyV", "ctrl"]]);
  same(value(inp), "copy mecopy", "Ctrl+V pastes at the caret");
  keys([["Home", "shift"], ["KeyX", "ctrl"]]);
  same(value(inp), "", "Ctrl+X cuts");
  same(clipboard(), "copy mecopy", "the cut text");
  _creatorUtils.clipboardWrite("line one\nline two");
  test.key("KeyV", "ctrl");
  same(value(inp), "line oneline two", "a field pastes lines without their breaks");
  press(area);
  keys([["KeyA", "ctrl"], ["KeyV", "ctrl"]]);
  same(value(area), "line one\nline two", "a text area keeps them");
  same(taken(), "input cl copy mecopy|input cl |input cl line oneline two|input bl 0|area fl 0|" +
       "area cl line one\nline two", "the listeners");
}]);

// Selection with the pointer: a drag past the end selects all it passed, a double-click a word.
cases.push([30, function () {
  press(inp);
  var b = new Array(31).join("b");
  fresh("a " + b + " c");
  var r = rectOf(inp), y = r[1] + r[3] / 2;
  test.mouse("down", r[0] + 1, y);
  test.mouse("drag", r[0] + 100, y);
  test.mouse("drag", r[0] + 600, y + 40);
  test.mouse("up", r[0] + 600, y + 40);
  test.key("KeyC", "ctrl");
  same(clipboard(), "a " + b + " c", "the drag selected everything");
  test.mouse("down", r[0] + 60, y);
  test.mouse("up", r[0] + 60, y);
  test.mouse("down", r[0] + 60, y, 2);
  test.mouse("up", r[0] + 60, y, 2);
  test.key("KeyX", "ctrl");
  same(clipboard(), b, "a double-click selects the word");
  same(taken(), "input cl a  c", "the cut is the only edit");
}]);

// Undo and redo: consecutive typing is one step; a caret move ends it; each undo or redo is one
// edit; a new edit forgets what could be redone.
cases.push([30, function () {
  press(fresher);
  log = [];
  ["a", "b", "c"].forEach(function (t) { test.text(t); });
  test.key("ArrowLeft");
  test.text("X");
  keys([["KeyZ", "ctrl"], ["KeyZ", "ctrl"], ["KeyZ", "ctrl"], ["KeyZ", "ctrl+shift"], ["KeyY", "ctrl"]]);
  same(value(fresher), "abXc", "typed, undone and redone");
  same(taken(), "undo cl a|undo cl ab|undo cl abc|undo cl abXc|undo cl abc|undo cl |undo cl abc|undo cl abXc",
       "each edit, undo and redo once; nothing when there is nothing to undo");
  keys([["KeyZ", "ctrl"], ["Backspace"], ["KeyY", "ctrl"]]);
  same(value(fresher), "ac", "nothing to redo after a new edit");
  same(taken(), "undo cl abc|undo cl ac", "no report for the empty redo");
  _creatorUtils.clipboardWrite("pasted");
  keys([["KeyV", "ctrl"], ["KeyZ", "ctrl"]]);
  same(value(fresher), "ac", "a paste is undone as one step");
}]);

// Input methods: marked text is no part of the value and calls nothing; only the commit is an
// edit, reported once; an empty composition removes it; the keys are the input method's while
// it composes; leaving the field drops an unfinished composition.
cases.push([30, function () {
  press(inp);
  fresh("ab");
  test.key("ArrowLeft");
  test.compose("n");
  test.compose("ni", 1);
  same(value(inp), "ab", "marked text is not in the value");
  test.key("Backspace");
  test.key("ArrowLeft");
  test.compose("\u4f60");
  test.text("\u4f60");
  same(value(inp), "a\u4f60b", "the commit enters at the caret the composition began at");
  test.compose("xy", 2);
  test.compose("");
  test.text("|");
  same(value(inp), "a\u4f60|b", "an empty composition leaves the caret after the commit");
  keys([["KeyZ", "ctrl"], ["KeyZ", "ctrl"]]);
  same(value(inp), "ab", "the commit is one undo step");
  test.compose("\u3042");
  press(area);
  same(value(inp), "ab", "leaving the field drops the composition");
  test.key("KeyA", "ctrl");
  test.text("z");
  same(value(area), "z", "the text area takes the next text");
  same(taken(), "input cl a\u4f60b|input cl a\u4f60|b|input cl a\u4f60b|input cl ab|input bl 0|area fl 0|area cl z",
       "marked text calls nothing; commits, undos and focus in order");
}]);

// The composition's cursor counts characters and is its end unless given: the caret drawn
// inside the marked text shows where.
function shot(node) { var r = rectOf(node).map(Math.round); return JSON.stringify(test.pixels(r[0], r[1], r[2], r[3])); }
cases.push([30, function () {
  press(inp);
  fresh("");
  var shots = [["\u65e5\u672c\u8a9e"], ["\u65e5\u672c\u8a9e", 3], ["\u65e5\u672c\u8a9e", 1]].map(function (c) {
    test.compose(c[0], c[1]);
    return shot(inp);
  });
  test.compose("");
  check(shots[0] === shots[1], "the cursor is at the end by default");
  check(shots[0] !== shots[2], "a cursor inside the composition moves the caret");
  same(value(inp), "", "nothing entered");
  same(taken(), "", "nothing reported");
}]);

steps(cases);
