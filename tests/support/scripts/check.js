// Shared by the script files that tests run through vantrel-script: counted checks, and the exit
// status is the number of failures (done() or finish(), at most 255).
var failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log("FAIL " + what);
  }
}
function same(actual, expected, what) {
  var a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, what + ": got " + a + ", expected " + e);
}
// Numbers of two arrays (typed or not) each within `tolerance` (1e-4 by default).
function near(a, b, what, tolerance) {
  const t = tolerance === undefined ? 1e-4 : tolerance;
  const ok = a.length === b.length && Array.from(a).every((v, i) => Math.abs(v - b[i]) <= t);
  check(ok, what + ": got [" + Array.from(a).map(v => v.toFixed(5)).join(", ") + "] expected [" +
    Array.from(b).map(v => v.toFixed(5)).join(", ") + "]");
}
function done() { test.exit(Math.min(failures, 255)); }
function finish() { done(); }
// Runs the steps one after another, each `wait` milliseconds after the one before, then done().
function steps(list) {
  var i = 0;
  function next() {
    if (i >= list.length) return done();
    var step = list[i++];
    setTimeout(function () { step[1](); next(); }, step[0]);
  }
  next();
}
// A promise settled on a later turn of the main loop, `ms` milliseconds on.
function turn(ms) {
  return new Promise(resolve => setTimeout(resolve, ms || 0));
}
function rectOf(node) { return _creatorUI.getBoundingClientRect(node._id); }
