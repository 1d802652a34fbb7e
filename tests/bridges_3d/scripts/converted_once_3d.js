// Each argument a 3D method reads is converted once: a value whose valueOf answers a finite
// number the first time and NaN after is either refused whole or used as it was checked. Every
// method is tried with such a value in each of its first nine places.
const c = _creator;
c.createEngine(null);

// Counts its conversions, to a number or to a text; answers 1, then NaN.
function flip() {
  const o = {conversions: 0};
  o.valueOf = () => (o.conversions++ === 0 ? 1 : NaN);
  o.toString = () => { o.conversions++; return "name"; };
  return o;
}
// Methods that answer later (their work is queued past the end of this file) or build the engine.
const later = ["createEngine", "warmRender", "createGlb", "createTexture", "captureImage", "launchAR"];
const twice = [];
let tried = 0;
for (const name in c) {
  if (typeof c[name] !== "function" || later.includes(name)) continue;
  tried++;
  for (let place = 0; place < 9; ++place) {
    const args = [1, 0, 0, 0, 0, 0, 0, 0, 0];
    const value = flip();
    args[place] = value;
    c[name](...args);
    if (value.conversions > 1) twice.push(name + " argument " + place + ": " + value.conversions);
  }
}
check(tried > 100, "the methods were tried: " + tried);
same(twice, [], "no argument converted twice");
finish();
