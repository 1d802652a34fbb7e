// Streams that would stop Cairo or hang: the script carries on and gets surfaces.
var failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log("FAILED: " + what);
  }
}
var c = _creatorCanvas;
function draw(values, texts) {
  var stream = new Float32Array(values);
  return c.rasterize(0, 50, 50, 1, stream, stream.length, texts || ["red"]);
}
check(draw([1, 1, 1, 6, 0, 25, 0, 0, 5, 5]) > 0, "restores without saves");
check(draw([0, 3, 0, 0, 25, 0, 0, 5, 5, 1, 25, 0, 0, 5, 5]) > 0, "singular scale");
check(draw([2, Infinity, 0, 4, NaN, 25, 0, 0, 5, 5]) > 0, "non-finite transforms");
check(draw([20, 25, 25, 10, 0, 1e30, 1, 23, 0]) > 0, "huge arc sweep");
check(draw([20, 25, 25, 1e30, 0, 6, 1, 23, 0]) > 0, "huge arc radius");
check(draw([22, 0, 0, 1e30, 1e30, 1e30, 23, 0]) > 0, "huge round rect");
check(draw([30, 1, 0, 0, 1e30, 1e30, 0, 0, 50, 50]) > 0, "huge crop of a surface");
check(draw([11, 0, 28, 1, 0, 20], ["999999999999px Sans", "big"]) > 0, "huge font");
check(draw([11, 0, 28, 1, 0, 20], ["-5px Sans", "negative"]) > 0, "negative font size");
check(draw([11, 0, 28, 1, 0, 20], ["NaNpx", "nan"]) > 0, "NaN font size");
var saves = [];
for (var i = 0; i < 20000; i++) saves.push(0);
check(draw(saves) > 0, "many saves");
check(draw([28, 0, 10, 10], [{ toString: function () { return "\ud800 broken \u0000 text"; } }]) > 0,
      "text with a lone surrogate and a NUL");
test.exit(failures);
