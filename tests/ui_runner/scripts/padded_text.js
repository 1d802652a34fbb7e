// Text, input and text-area nodes draw their text inside their padding and border: the box grows
// by the padding, the text keeps its measure and its ink stays out of the padding. Each padded
// node stands beside an unpadded twin of the same text.
function column(left, nodes) {
  return {type: "view", _style: {position: "absolute", left: left, top: 10, width: 380, alignItems: "flex-start"},
          children: nodes};
}
// White ink on black: the pixels of an area that are bright.
function ink(x, y, w, h) {
  var flat = test.pixels(Math.round(x), Math.round(y), Math.round(w), Math.round(h)), n = 0;
  for (var i = 0; i < flat.length; i += 3)
    if (flat[i] > 128 && flat[i + 1] > 128 && flat[i + 2] > 128) n++;
  return n;
}
// Ink inside the box's content area, and ink in the ring of padding and border around it.
function inkOf(node, pad) {
  var r = rectOf(node);
  var inside = ink(r[0] + pad.left, r[1] + pad.top, r[2] - pad.left - pad.right, r[3] - pad.top - pad.bottom);
  return {inside: inside, ring: ink(r[0], r[1], r[2], r[3]) - inside};
}
var text = {fontSize: 20, color: "#ffffff", flexShrink: 0, marginBottom: 10};
function styled(extra) {
  var style = {};
  for (var k in text) style[k] = text[k];
  for (var k2 in extra) style[k2] = extra[k2];
  return style;
}
var pad = {top: 24, right: 30, bottom: 12, left: 40};
var edges = {paddingTop: 20, paddingRight: 26, paddingBottom: 8, paddingLeft: 36, borderWidth: 4, borderColor: "#000000"};
var plain = {type: "text", _text: "Wide words", _style: styled({})};
var padded = {type: "text", _text: "Wide words", _style: styled(edges)};
var wrapped = {type: "text", _text: "Words that wrap over lines", _style: styled({width: 180, paddingLeft: 60, paddingTop: 20})};
var field = {type: "input", _value: "Typed text", _style: styled({width: 250, paddingLeft: 50, paddingTop: 16, paddingBottom: 16})};
var plainField = {type: "input", _value: "Typed text", _style: styled({width: 250})};
var area = {type: "textarea", _value: "Notes on\ntwo lines", _style: styled({width: 250, paddingLeft: 50, paddingTop: 30})};
var plainArea = {type: "textarea", _value: "Notes on\ntwo lines", _style: styled({width: 250})};
_creatorUI.openScreen({type: "screen", _style: {backgroundColor: "#000000", width: "100%", height: "100%"},
                       children: [column(10, [plain, padded, wrapped]), column(410, [plainField, field, plainArea, area])]});

steps([
  [60, function () {
    var p = rectOf(plain), q = rectOf(padded);
    same([q[2] - p[2], q[3] - p[3]], [pad.left + pad.right, pad.top + pad.bottom],
         "the padded text's box is its text's measure plus padding and border");
    var plainInk = inkOf(plain, {top: 0, right: 0, bottom: 0, left: 0}).inside;
    var paddedInk = inkOf(padded, pad);
    check(plainInk > 50, "the plain text draws (" + plainInk + " bright pixels)");
    same(paddedInk.ring, 0, "no ink in the padding and border of a text node");
    check(Math.abs(paddedInk.inside - plainInk) <= plainInk / 10,
          "the padded text draws all of its text inside (" + paddedInk.inside + " against " + plainInk + ")");

    var w = inkOf(wrapped, {top: 20, right: 0, bottom: 0, left: 60});
    same(w.ring, 0, "a wrapped text keeps out of its padding");
    check(w.inside > 50, "the wrapped text draws");
    check(rectOf(wrapped)[3] > 60, "it wraps onto several lines inside the narrower content box");

    var f = inkOf(field, {top: 16, right: 0, bottom: 16, left: 50});
    var plainF = inkOf(plainField, {top: 0, right: 0, bottom: 0, left: 0}).inside;
    same(f.ring, 0, "no ink in an input's padding");
    check(Math.abs(f.inside - plainF) <= plainF / 10, "the input shows its whole text inside (" + f.inside + " against " + plainF + ")");
    same(rectOf(field)[3] - rectOf(plainField)[3], 32, "the input's box grows by its padding");

    var a = inkOf(area, {top: 30, right: 0, bottom: 0, left: 50});
    var plainA = inkOf(plainArea, {top: 0, right: 0, bottom: 0, left: 0}).inside;
    same(a.ring, 0, "no ink in a text area's padding");
    check(Math.abs(a.inside - plainA) <= plainA / 10, "the text area shows its whole text inside (" + a.inside + " against " + plainA + ")");
    same(rectOf(area)[3] - rectOf(plainArea)[3], 30, "the text area's box grows by its padding");
  }],
  // The padding changes later: the text moves with it.
  [30, function () {
    _creatorUI.updateStyle(padded._id, "paddingLeft", 100);
  }],
  [60, function () {
    same(inkOf(padded, {top: 24, right: 30, bottom: 12, left: 104}).ring, 0, "a changed padding moves the text");
  }],
]);
