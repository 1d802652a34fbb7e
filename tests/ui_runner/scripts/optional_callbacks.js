// Calls that settle through a pair of success and error callbacks take both as optional: left
// out, undefined, null or values that are no functions, nothing is called and the script goes
// on. The callbacks given as functions are called as before.
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000", _style: {width: 40, height: 40}};
_creatorUI.openScreen({type: "screen", children: [swatch]});
var settled = [];
var withoutCallbacks = [[], [undefined], [undefined, undefined], [null, null], [1, "text"], [{}, []],
                        [function (v) { settled.push("ok " + v); }, 5]];

steps([
  [50, function () {
    check(swatch._viewId > 0, "the swatch is live");
    withoutCallbacks.forEach(function (callbacks) {
      // Resolved by the plug-in, rejected by it, an unknown view, a closed service session.
      _creatorUtils.callNativeView.apply(null, [swatch, "size", []].concat(callbacks));
      _creatorUtils.callNativeView.apply(null, [swatch, "nope", []].concat(callbacks));
      _creatorUtils.callNativeView.apply(null, [12345, "size", []].concat(callbacks));
      _creatorUtils.serviceCall.apply(_creatorUtils, [99, "ping", "[]"].concat(callbacks));
    });
    _creatorUtils.callNativeView(swatch, "nope", [], undefined, function (e) { settled.push("error " + e); });
    _creatorUtils.serviceCall(99, "ping", "[]", null, function (e) { settled.push("error " + e); });
  }],
  [50, function () {
    same(settled, ["ok [40,40]", "error Unknown method: nope", "error Service call on a closed session"],
         "only the callbacks that are functions are called");
    check(true, "the script goes on");
  }],
]);
