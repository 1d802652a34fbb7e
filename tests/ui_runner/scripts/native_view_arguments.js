// callNativeView's arguments are an array, or nothing (undefined, null, left out): the plug-in is
// called with that list. An object, a text or a number is refused with a line and the error
// callback, and the plug-in is not called. Sparse arrays cost what they hold: one of 2^32 - 1
// elements is answered at once (refused: its JSON text would be longer than any text), a short
// sparse array goes through with its holes as null, and nesting inside a sparse array still counts.
function nested(depth, leaf) { var v = leaf; for (var i = 0; i < depth; i++) v = [v]; return v; }
var events = [];
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000", _style: {width: 40, height: 40}};
swatch._emitViewEvent = function (event, payload) { events.push(event + " " + payload); };
_creatorUI.openScreen({type: "screen", children: [swatch]});
var settled = [];
function ping(what, args) {
  _creatorUtils.callNativeView(swatch, "ping", args, function (v) { settled.push(what + " ok " + v); },
                               function (e) { settled.push(what + " error " + e); });
}

var huge = [];
huge.length = Math.pow(2, 32) - 1;
var hugeHolding = [];
hugeHolding[4294967294] = 1;
var short = [];
short[3] = "x";
var deepInside = [];
deepInside[1000000] = nested(300, 1);

steps([
  [50, function () {
    check(swatch._viewId > 0, "the swatch is live");
    ping("object", {a: 1});
    ping("text", "abc");
    ping("number", 5);
    ping("undefined", undefined);
    ping("null", null);
    _creatorUtils.callNativeView(swatch, "ping");  // left out: no callbacks either
    ping("list", ["one"]);
    ping("huge sparse", [huge]);
    ping("huge sparse holding one", hugeHolding);
    ping("short sparse", [short]);
    ping("deep inside a sparse array", deepInside);
    same(_creatorUtils.createNativeView("test.swatch", {}, huge), -1, "a huge sparse configuration makes no view");
  }],
  [50, function () {
    var notList = " error callNativeView(ping) arguments are not an array";
    var tooLong = " error callNativeView(ping) arguments cannot be written as JSON";
    same(settled, ["object" + notList, "text" + notList, "number" + notList, "undefined ok true", "null ok true",
                   "list ok true", "huge sparse" + tooLong, "huge sparse holding one" + tooLong,
                   "short sparse ok true", "deep inside a sparse array error callNativeView(ping) arguments nested too deep"],
         "lists and nothing reach the plug-in; other values run the error callback");
    // An event without a payload (null) reaches the element as undefined.
    same(events, ["pong undefined", "pong undefined", "pong undefined", 'pong "one"', 'pong [null,null,null,"x"]'],
         "the plug-in saw the lists alone");
  }],
]);
