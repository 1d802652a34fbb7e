// Shared by the physics scripts: counted checks, the exit status is the number of failures.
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
