// Shared by the 3D bridge scripts: counted checks, the exit status is the number of failures.
var failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log("FAIL " + what);
  }
}
function near(a, b, what, tolerance) {
  const t = tolerance === undefined ? 1e-4 : tolerance;
  const ok = a.length === b.length && Array.from(a).every((v, i) => Math.abs(v - b[i]) <= t);
  check(ok, what + ": got [" + Array.from(a).map(v => v.toFixed(5)).join(", ") + "] expected [" +
    Array.from(b).map(v => v.toFixed(5)).join(", ") + "]");
}
function finish() {
  test.exit(failures);
}
// A model from the script's folder, loaded through createGlb: resolves with the root (0 on failure).
function loadGlb(name) {
  return new Promise(resolve => _creator.createGlb(_creatorUtils.fetchLocal(name), resolve, null));
}
function turn(ms) {
  return new Promise(resolve => setTimeout(resolve, ms || 0));
}
