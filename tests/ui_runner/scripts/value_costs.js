// Handing a value to a native view costs what the value holds, and is bounded: a sparse array
// whose holes alone would make more JSON text than a value may is refused at once; an element
// getter or a Proxy that makes an array 2^32 - 1 long while it is read changes nothing of what
// was read; objects shared along many paths are walked once. The test runs this file with a
// runner timeout of a few seconds: every case is answered (done, or refused with its line) long
// before it.
var events = [];
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000", _style: {width: 40, height: 40}};
swatch._emitViewEvent = function (event, payload) { events.push(payload); };
_creatorUI.openScreen({type: "screen", children: [swatch]});
var settled = [];
function ping(what, first) {
  _creatorUtils.callNativeView(swatch, "ping", [first], function () { settled.push(what + " done"); },
                               function (e) { settled.push(what + " " + e); });
}

function sparse(length) {
  var a = [];
  a[0] = 1;
  a[Math.floor(length / 2)] = 2;
  a[length - 1] = 3;
  return a;
}
// x = {a: x, b: x}, `depth` times over: `depth` objects, 2^depth paths to the innermost.
function shared(depth) {
  var x = 1;
  for (var i = 0; i < depth; i++) x = {a: x, b: x};
  return x;
}
var growing = [1, 2, 3];
Object.defineProperty(growing, 0, {
  enumerable: true,
  get: function () { growing.length = 4294967295; return 1; },
});
var lengthReads = 0;
var proxied = new Proxy([1, 2, 3], {
  get: function (target, key) {
    if (key === "length") return lengthReads++ === 0 ? 3 : 4294967295;
    return target[key];
  },
});
// Index setters a script puts on Array.prototype while a value is read are handed nothing of it.
var setterCalls = 0;
function pingUnderIndexSetters(what, value) {
  var indices = [0, 1, 2, 3];
  indices.forEach(function (i) {
    Object.defineProperty(Array.prototype, i, {configurable: true, set: function () { setterCalls++; }});
  });
  try {
    ping(what, value);
  } finally {
    indices.forEach(function (i) { delete Array.prototype[i]; });
  }
}
var sparseShort = sparse(100000);
var small = shared(10);

steps([
  [50, function () {
    check(swatch._viewId > 0, "the swatch is live");
    ping("sparse 5e7", sparse(50000000));
    ping("sparse 1e5", sparseShort);
    ping("getter", growing);
    ping("proxy", proxied);
    ping("shared 22 deep", shared(22));
    ping("shared 44 deep", shared(44));
    ping("shared 10 deep", small);
    pingUnderIndexSetters("under index setters", {a: {b: 1}, c: [2]});
    same(_creatorUtils.createNativeView("test.swatch", {}, shared(22)), -1, "shared parameters too large make no view");
  }],
  [50, function () {
    var tooLarge = " callNativeView(ping) arguments too large";
    same(settled, ["sparse 5e7" + tooLarge, "sparse 1e5 done", "getter done", "proxy done",
                   "shared 22 deep" + tooLarge, "shared 44 deep" + tooLarge, "shared 10 deep done",
                   "under index setters done"],
         "what fits the bound reaches the plug-in, the rest runs the error callback");
    same(events.length, 5, "the plug-in saw five values");
    check(events[0] === JSON.stringify(sparseShort), "the sparse array of 10^5 arrives whole, its holes as null");
    same(events[1], "[1,2,3]", "the getter's array as it was when it was read");
    same(events[2], "[1,2,3]", "the proxy's array as long as its first length");
    check(events[3] === JSON.stringify(small), "the shared objects arrive as JSON writes them");
    same(lengthReads, 1, "the proxy's length was read once");
    same(events[4], '{"a":{"b":1},"c":[2]}', "the value read under index setters arrives whole");
    same(setterCalls, 0, "no index setter was handed what was read");
  }],
]);
