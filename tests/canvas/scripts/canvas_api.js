// _creatorCanvas through the real bridge: ids, callbacks, measuring, loading and encoding.
// Exits with the number of failed checks.
var failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log("FAILED: " + what);
  }
}
var canvas = _creatorCanvas;
var red = new Float32Array([6, 0, 25, 0, 0, 10, 10]);

// Ids: one counter from 1; drawing into an id keeps the counter.
check(canvas.rasterize(0, 10, 10, 1, red, red.length, ["#ff0000"]) === 1, "first id");
check(canvas.rasterize(0, 10, 10, 1, red, red.length, ["#ff0000"]) === 2, "second id");
check(canvas.rasterize(1, 10, 10, 1, red, red.length, ["#ff0000"]) === 1, "redraw 1");
check(canvas.rasterize(7, 10, 10, 1, red, red.length, ["#ff0000"]) === 7, "own id 7");
check(canvas.snapshot(5) === 0, "snapshot of an unknown id");
check(canvas.snapshot(1) === 3, "snapshot issues the next id");

// Commands must be a typed array.
check(canvas.rasterize(0, 10, 10, 1, [6, 0, 25, 0, 0, 10, 10], 7, ["red"]) === 0, "plain array refused");
check(canvas.rasterize(0, 10, 10, 1, new ArrayBuffer(28), 7, ["red"]) === 0, "array buffer refused");
check(canvas.rasterize(0, 10, 10, 1, undefined, 7, ["red"]) === 0, "undefined refused");
check(canvas.rasterize(0, NaN, 10, 1, red, 7, ["red"]) === 0, "NaN width");
check(canvas.rasterize(0, 1e12, 1e12, 1, red, 7, ["red"]) === 0, "huge size");
// A count beyond the array, a negative count, texts that are no array: still a surface.
check(canvas.rasterize(0, 10, 10, 1, red, 1e9, ["red"]) === 4, "count beyond the array");
check(canvas.rasterize(0, 10, 10, 1, red, -5, "red") === 5, "negative count");
check(canvas.rasterize(0, 10, 10, 1, red, 7, { length: 4e9 }) === 6, "huge text length is capped");
check(canvas.rasterize(0, 10, 10, 1, red.subarray(2), 5, []) === 8, "subarray; 7 is skipped");
var bytes = new Uint8Array(29);
new Uint8Array(red.buffer).forEach(function (b, i) { bytes[i + 1] = b; });
check(canvas.rasterize(0, 10, 10, 1, new Uint8Array(bytes.buffer, 1, 28), 7, ["red"]) === 9, "unaligned bytes");

// Measuring.
var m = canvas.measureText("", "20px DejaVu Sans");
check(Array.isArray(m) && m.length === 3, "measure gives three numbers");
check(m[0] === 0 && m[1] > 10 && m[2] > 2, "empty text measure " + m);
var regular = canvas.measureText("Weight", "20px DejaVu Sans")[0];
check(canvas.measureText("Weight", "bold 20px DejaVu Sans")[0] > regular, "bold is wider");
check(canvas.measureText("Weight", "800 20px DejaVu Sans")[0] === regular, "800 is regular");
check(canvas.measureText("Weight", "900 20px DejaVu Sans")[0] === regular, "900 is regular");
check(canvas.measureText("Weight", "20px Nowhere Sans")[0] === canvas.measureText("Weight", "20px")[0],
      "unknown family gives the system font");

// SVG loading calls back before returning.
var loaded = null;
var called = false;
canvas.loadImage('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="24" height="24"/></svg>', -1,
  function (id, w, h) { loaded = [id, w, h, arguments.length]; },
  function () { called = true; });
check(loaded !== null && loaded[0] === 10 && loaded[1] === 24 && loaded[2] === 24 && loaded[3] === 3,
      "svg onLoad " + loaded);
check(!called, "no error for a good svg");
var errorArgs = -1;
canvas.loadImage("no svg", -1, function () { check(false, "bad svg loaded"); },
  function () { errorArgs = arguments.length; });
check(errorArgs === 0, "bad svg calls onError with no argument");

// Encoding into the byte store, and loading it back.
var png = null, jpg = null, jpeg = null;
canvas.toFile(1, "image/png", function (id, n) { png = [id, n]; }, function () { check(false, "png failed"); });
canvas.toFile(1, "image/jpg", function (id, n) { jpg = [id, n]; }, function () { check(false, "jpg failed"); });
canvas.toFile(1, "image/jpeg", function (id, n) { jpeg = [id, n]; }, function () { check(false, "jpeg failed"); });
check(png && png[1] > 0 && jpg && jpg[1] === png[1] && jpg[0] === png[0] + 1, "png for image/png and image/jpg");
check(jpeg && jpeg[1] > 0 && jpeg[1] !== png[1], "jpeg for image/jpeg");
var reloaded = null;
canvas.loadImage("", png[0], function (id, w, h) { reloaded = [id, w, h]; }, function () { check(false, "reload"); });
check(reloaded && reloaded[0] === 11 && reloaded[1] === 10 && reloaded[2] === 10, "png loads back " + reloaded);
var staleError = false;
canvas.loadImage("", 999999, function () { check(false, "stale loaded"); }, function () { staleError = true; });
check(staleError, "unknown buffer id calls onError");
var toFileError = false;
canvas.toFile(4242, "image/png", function () { check(false, "unknown encoded"); }, function () { toFileError = true; });
check(toFileError, "toFile of an unknown surface calls onError");

// Destroying.
canvas.destroySurface(3);
canvas.destroySurface(3);
canvas.destroySurface("nonsense");
check(canvas.snapshot(3) === 0, "destroyed surface is gone");
check(canvas.snapshot(1) === 12, "the counter moved on");

test.exit(failures);
