// Calls that settle through a pair of success and error callbacks take both as optional: left
// out, undefined, null or values that are no functions, the call returns at once without
// throwing, is carried out all the same (a ping still reaches the plug-in, whose event comes
// back), and its answer calls nothing; the script goes on, also after the answers came. The
// callbacks given as functions are called as before.
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000", _style: {width: 40, height: 40}};
var pongs = [];
swatch._emitViewEvent = function (event, payload) { if (event === "pong") pongs.push(JSON.parse(payload)); };
_creatorUI.openScreen({type: "screen", children: [swatch]});
var settled = [];
var withoutCallbacks = [[], [undefined], [undefined, undefined], [null, null], [1, "text"], [{}, []],
                        [function (v) { settled.push("ok " + v); }, 5]];
var expectedPongs = withoutCallbacks.map(function (callbacks, index) { return index; }).concat(["last"]);

var returned = 0, threw = [];
// One call, through apply so that the callbacks are left out as they are; whether it returned or
// threw is kept.
function call(what, method, args) {
  try {
    _creatorUtils[method].apply(_creatorUtils, args);
    returned += 1;
  } catch (error) {
    threw.push(what + ": " + error);
  }
}

// The answers came: the last ping's event and the last settle with functions arrived.
function answered() { return pongs.indexOf("last") >= 0 && settled.length >= 4; }

setTimeout(function () {
  check(swatch._viewId > 0, "the swatch is live");
  withoutCallbacks.forEach(function (callbacks, index) {
    // Resolved by the plug-in (its event sent), rejected by it, an unknown view, a closed
    // service session.
    call("ping " + index, "callNativeView", [swatch, "ping", [index]].concat(callbacks));
    call("nope " + index, "callNativeView", [swatch, "nope", []].concat(callbacks));
    call("unknown view " + index, "callNativeView", [12345, "size", []].concat(callbacks));
    call("closed session " + index, "serviceCall", [99, "ping", "[]"].concat(callbacks));
  });
  call("nope with onError", "callNativeView", [swatch, "nope", [], undefined, function (e) { settled.push("error " + e); }]);
  call("closed session with onError", "serviceCall", [99, "ping", "[]", null, function (e) { settled.push("error " + e); }]);
  call("last ping", "callNativeView", [swatch, "ping", ["last"], function (v) { settled.push("last ok " + v); },
                                       function (e) { settled.push("last error " + e); }]);
  same(threw, [], "no call throws without its callbacks");
  same(returned, withoutCallbacks.length * 4 + 3, "every call returns");
  waitForTheAnswers();
}, 50);

function waitForTheAnswers() {
  var waits = 0;
  var poll = setInterval(function () {
    waits += 1;
    if (!answered() && waits < 500) return;
    clearInterval(poll);
    // One turn more, in which an answer would call a callback that is no function, and the run
    // would end with a script error instead of the checks below.
    setTimeout(function () {
      same(pongs, expectedPongs, "every ping reached the plug-in, with or without its callbacks");
      same(settled, ["ok true", "error Unknown method: nope", "error Service call on a closed session", "last ok true"],
           "only the callbacks that are functions are called, once each");
      done();
    }, 50);
  }, 20);
}
