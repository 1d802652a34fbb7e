// Input and text-area nodes as the script sees them through the runner: values set by the
// script arrive a turn later without events; measures follow the font, the typed lines and the
// fixed line height; placeholders show in their colours; a secure field draws bullets, keeps
// its text from the clipboard and still gives its value to the script.
var log = [];
function listening(name, node) {
  node.cl = [function (t) { log.push(name + " cl " + t); }];
  node.fl = [function () { log.push(name + " fl"); }];
  node.bl = [function () { log.push(name + " bl"); }];
  return node;
}
function taken() { var out = log.join("|"); log = []; return out; }
function value(node) { return _creatorUI.getTextValue(node._id); }
function press(node) {
  var r = rectOf(node);
  test.mouse("down", r[0] + 3, r[1] + r[3] / 2);
  test.mouse("up", r[0] + 3, r[1] + r[3] / 2);
}
function column(left, nodes) {
  return {type: "view", _style: {position: "absolute", left: left, top: 20, width: 360, alignItems: "flex-start"},
          children: nodes};
}
// Pixels of a node's box near (r, g, b).
function count(node, r, g, b, tolerance) {
  var box = rectOf(node).map(Math.round), flat = test.pixels(box[0], box[1], box[2], box[3]), n = 0;
  tolerance = tolerance || 50;
  for (var i = 0; i < flat.length; i += 3)
    if (Math.abs(flat[i] - r) < tolerance && Math.abs(flat[i + 1] - g) < tolerance && Math.abs(flat[i + 2] - b) < tolerance) n++;
  return n;
}

// Left: values and measures. Right: placeholders and the secure field.
var probe = {type: "text", _text: "Hg"};
var first = listening("first", {type: "input", _value: "first"});
var numbered = listening("numbered", {type: "textarea", _value: 7});
var sized = {type: "input"};
var lines = {type: "textarea", _style: {width: 200}};
var fixed = {type: "textarea", _style: {height: 90}};
var hinted = {type: "input", _style: {placeholder: "Your name", placeholderColor: "#ff0000", fontSize: 20}};
var tinted = {type: "input", _style: {placeholder: "Default tint", fontSize: 20}};
var notes = {type: "textarea", _style: {placeholder: "Notes", placeholderColor: "#00ff00", fontSize: 20}};
var pw = listening("pw", {type: "input", _style: {type: "password", fontSize: 20, placeholder: "Password",
                                                   placeholderColor: "#0000ff"}});
var shown = {type: "input", _style: {fontSize: 20}};
var elsewhere = {type: "input"};
_creatorUI.openScreen({type: "screen", _style: {backgroundColor: "#000000", width: "100%", height: "100%"}, children: [
  column(20, [probe, first, numbered, sized, lines, fixed]), column(420, [hinted, tinted, notes, pw, shown, elsewhere])]});
var atOpen = [value(first), value(numbered)];

var cases = [];
var line;

// Values: "_value" at creation when it is a string; script values a turn later, as their string
// form, without any listener call.
cases.push([30, function () {
  same(atOpen, ["", ""], "the creation value arrives a turn after the screen opens");
  same([value(first), value(numbered)], ["first", ""], "only a string creation value is taken");
  _creatorUI.updateNode(first._id, "value", "second");
  _creatorUI.updateNode(numbered._id, "value", 42);
  _creatorUI.updateNode(numbered._id, "text", "ignored");
  same([value(first), value(numbered)], ["first", ""], "script values wait for the next turn");
}]);
cases.push([30, function () {
  same([value(first), value(numbered)], ["second", "42"], "script values a turn later");
  _creatorUI.updateNode(first._id, "value", null);
  _creatorUI.updateNode(numbered._id, "value", undefined);
}]);
cases.push([30, function () {
  same([value(first), value(numbered)], ["", ""], "null and undefined empty the fields");
  same(value(probe), "", "a text node gives no text value");
  same(taken(), "", "script values call no listener");
}]);

// Measures: a single line of the text node's height plus 8 (text area: plus 12); typed lines grow the text area a turn later; a fixed line height counts per line.
cases.push([30, function () {
  line = rectOf(probe)[3];
  check(line > 10, "a text line measures " + line);
  same(rectOf(sized).slice(2), [360, line + 8], "an input takes the width offered and one line's height");
  same(rectOf(lines).slice(2), [200, line + 12], "an empty text area");
  same(rectOf(fixed)[3], 90, "a text area with a fixed height");
  press(lines);
  test.text("one");
  test.key("Enter");
  test.text("two");
  test.key("Enter");
  test.text("three");
}]);
cases.push([30, function () {
  var h = rectOf(lines)[3];
  check(Math.abs(h - (3 * line + 12)) <= 3, "three typed lines: " + h + " for lines of " + line);
  _creatorUI.updateStyle(lines._id, "lineHeight", 40);
  _creatorUI.updateStyle(sized._id, "lineHeight", 40);
  _creatorUI.updateStyle(sized._id, "fontSize", 30);
  _creatorUI.updateStyle(probe._id, "fontSize", 30);
}]);
cases.push([30, function () {
  same(rectOf(lines)[3], 3 * 40 + 12, "a fixed line height counts for each line");
  same(rectOf(sized)[3], rectOf(probe)[3] + 8, "a font change measures the input again; its line height does not count");
  test.key("KeyA", "ctrl");
  test.key("Backspace");
}]);
cases.push([30, function () {
  same(rectOf(lines)[3], 40 + 12, "a deleted text shrinks the text area");
  same(rectOf(fixed)[3], 90, "still fixed");
}]);

// Placeholders: in their colour (white at 40 % by default) until there is text; a focused text
// area hides its own, a focused input keeps it.
cases.push([30, function () {
  check(count(hinted, 255, 0, 0) > 20, "the input's placeholder colour");
  check(count(notes, 0, 255, 0) > 20, "the text area's placeholder colour");
  check(count(tinted, 102, 102, 102, 20) > 10, "the default placeholder tint");
  same(count(tinted, 255, 255, 255, 20), 0, "no full white in the default tint");
  check(count(pw, 0, 0, 255) > 20, "a secure field shows its placeholder in clear");
  press(notes);
  same(count(notes, 0, 255, 0), 0, "a focused text area hides its placeholder");
  press(hinted);
  check(count(hinted, 255, 0, 0) > 20, "a focused input keeps its placeholder");
  check(count(notes, 0, 255, 0) > 20, "the text area shows its placeholder again");
  test.text("Ann");
  same(count(hinted, 255, 0, 0), 0, "typed text hides the placeholder");
  check(count(hinted, 255, 255, 255, 30) > 5, "the typed text is white without a theme colour");
}]);

// The secure field: bullets only, no copy or cut, the value still the script's.
var secureShot;
function shot(node) { var r = rectOf(node).map(Math.round); return test.pixels(r[0], r[1], r[2], r[3]); }
cases.push([30, function () {
  _creatorUtils.clipboardWrite("kept");
  press(pw);
  test.text("hunter2");
  ["KeyC", "KeyX", "Insert"].forEach(function (code) {
    test.key("KeyA", "ctrl");
    test.key(code, "ctrl");
  });
  test.key("Delete", "shift");
  var read = "";
  _creatorUtils.clipboardRead(function (t) { read = t; }, function () {});
  same(read, "kept", "copy and cut leave the clipboard as it was");
  same(value(pw), "hunter2", "the script reads the secure value");
  same(taken(), "pw fl|pw cl hunter2", "nothing cut; the typing reported once");
  press(shown);
  test.text("\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  press(elsewhere);
  secureShot = shot(pw);
  same(secureShot, shot(shown), "one bullet per character, as seven bullets typed in clear");
  check(count(pw, 255, 255, 255, 30) > 10, "the bullets are drawn");
  _creatorUI.updateStyle(pw._id, "type", "text");
  check(JSON.stringify(shot(pw)) !== JSON.stringify(secureShot), "a plain field shows the characters");
  same(value(pw), "hunter2", "switching keeps the text");
}]);
cases.push([30, function () {
  _creatorUI.updateStyle(pw._id, "type", "password");
  same(shot(pw), secureShot, "bullets again");
  press(pw);
  test.key("End");
  test.key("KeyV", "ctrl");
  same(value(pw), "hunter2kept", "pasting into a secure field works");
  // Marked text is kept secret too.
  test.key("KeyA", "ctrl");
  test.key("Backspace");
  var empty = shot(pw);
  test.compose("abc");
  var composing = shot(pw);
  check(JSON.stringify(composing) !== JSON.stringify(empty), "the composition is drawn");
  test.compose("");
  press(shown);
  test.key("KeyA", "ctrl");
  test.key("Backspace");
  test.compose("\u2022\u2022\u2022");
  same(composing, shot(shown), "a secure field composes in bullets");
  test.compose("");
  taken();
}]);

steps(cases);
