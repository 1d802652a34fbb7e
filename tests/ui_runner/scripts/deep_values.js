// Values handed to native views are copied as JSON: nesting up to 256 arrays and objects deep
// goes through, deeper nesting is refused with a line (and a rejection where the call has an
// error callback); the script goes on.
function nested(depth, leaf) { var v = leaf; for (var i = 0; i < depth; i++) v = [v]; return v; }
function nestedObjects(depth) { var v = 1; for (var i = 0; i < depth; i++) v = {a: v}; return v; }
var events = [];
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000", _style: {width: 40, height: 40}};
swatch._emitViewEvent = function (event, payload) { events.push(event + " " + payload.length); };
_creatorUI.openScreen({type: "screen", children: [swatch]});
var settled = [];
function ping(first, what) {
  _creatorUtils.callNativeView(swatch, "ping", [first], function (v) { settled.push(what + " " + v); },
                               function (e) { settled.push(what + " error " + e); });
}

steps([
  [50, function () {
    check(swatch._viewId > 0, "the swatch is live");
    // The arguments list is the outermost level.
    ping(nested(255, 1), "255");
    ping(nested(256, 1), "256");
    ping(nested(5000, 1), "5000");
    ping(nested(10000, 1), "10000");
    ping(nestedObjects(9000), "objects");
    _creatorUtils.callNativeView(swatch, "ping", [nested(10000, 1)]);
  }],
  [50, function () {
    var refused = "error callNativeView(ping) arguments nested too deep";
    same(settled, ["255 true", "256 " + refused, "5000 " + refused, "10000 " + refused, "objects " + refused],
         "shallow arguments reach the plug-in, deep ones are refused");
    same(events, ["pong " + (2 * 255 + 1)], "only the shallow value came back");
    var element = {};
    same(_creatorUtils.createNativeView("test.swatch", element, nested(300, "#00ff00")), -1,
         "deep parameters make no view");
    check(_creatorUtils.createNativeView("test.swatch", {}, nested(100, "#00ff00")) > 0,
          "shallow parameters make a view");
    var deepNode = {type: "native", _view: "test.swatch", _value: nested(8000, "#0000ff"),
                    _style: {width: 40, height: 40}};
    _creatorUI.openScreen({type: "screen", children: [deepNode]});
    check(deepNode._viewId > 0, "a native node with a deep value shows without it");
  }],
]);
