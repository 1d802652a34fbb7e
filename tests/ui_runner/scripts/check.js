// Shared by the runner's script tests: checks count failures; done() exits with their number.
var failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log("FAIL " + what);
  }
}
function same(actual, expected, what) {
  var a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, what + ": got " + a + ", expected " + e);
}
function done() { test.exit(Math.min(failures, 255)); }
// Runs the steps one after another, each `wait` milliseconds after the one before.
function steps(list) {
  var i = 0;
  function next() {
    if (i >= list.length) return done();
    var step = list[i++];
    setTimeout(function () { step[1](); next(); }, step[0]);
  }
  next();
}
function rectOf(node) { return _creatorUI.getBoundingClientRect(node._id); }
