// Values handed to native views that JSON cannot hold (a cycle, a BigInt; a function in place of
// the argument list is no list at all) or that nest too deep (50,000 levels, past where the engine's own conversion gives up) are
// refused with a line naming the call, and the call's error callback runs: the plug-in is never
// called with something else in their place. The script goes on.
function nested(depth, leaf) { var v = leaf; for (var i = 0; i < depth; i++) v = [v]; return v; }
var cycle = {name: "loop"};
cycle.self = cycle;
var cyclicList = [1];
cyclicList.push(cyclicList);
var events = [];
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000", _style: {width: 40, height: 40}};
swatch._emitViewEvent = function (event, payload) { events.push(event + " " + payload); };
_creatorUI.openScreen({type: "screen", children: [swatch]});
var settled = [];
function ping(args, what) {
  _creatorUtils.callNativeView(swatch, "ping", args, function (v) { settled.push(what + " ok " + v); },
                               function (e) { settled.push(what + " error " + e); });
}

steps([
  [50, function () {
    check(swatch._viewId > 0, "the swatch is live");
    ping([cycle], "cycle");
    ping([cyclicList], "cyclic list");
    ping([nested(50000, 1)], "50000 deep");
    ping([10n], "BigInt");
    ping(function () {}, "function");
    ping([{fine: true}], "fine");
    // Without callbacks the refusal still stops the call.
    _creatorUtils.callNativeView(swatch, "ping", [cycle]);
  }],
  [50, function () {
    var notJson = "error callNativeView(ping) arguments cannot be written as JSON";
    same(settled, ["cycle " + notJson, "cyclic list " + notJson,
                   "50000 deep error callNativeView(ping) arguments nested too deep", "BigInt " + notJson,
                   "function error callNativeView(ping) arguments are not an array", "fine ok true"],
         "only the value that converts reaches the plug-in; the others run the error callback");
    same(events, ['pong {"fine":true}'], "the plug-in saw that value alone");
    same(_creatorUtils.createNativeView("test.swatch", {}, cycle), -1, "a cyclic configuration makes no view");
    same(_creatorUtils.createNativeView("test.swatch", {}, 5n), -1, "a BigInt configuration makes no view");
    same(_creatorUtils.createNativeView("test.swatch", {}, nested(50000, "#00ff00")), -1,
         "a configuration 50,000 deep makes no view");
    var node = {type: "native", _view: "test.swatch", _value: cycle, _style: {width: 40, height: 40}};
    _creatorUI.openScreen({type: "screen", children: [node]});
    check(node._viewId > 0, "a native node whose value cannot be converted shows without it");
  }],
]);
