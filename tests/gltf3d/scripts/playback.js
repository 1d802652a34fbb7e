// Playback through the runner's frames: time and pose per frame, restarts, pause, speed, looping,
// completion results, time-set frames and records that live with their root's scene.
const c = _creator;
const pos = new Float32Array(3);
let now = 1000;
function frame(ms) {
  now += ms;
  test.frame3d(now);
}
function nearly(a, b) {
  return Math.abs(a - b) < 1e-4;
}

async function main() {
  c.createEngine(["uberarchive"]);
  const scene = c.createScene();
  c.openScene(scene);
  const root = await loadGlb("walk.glb");  // Walk 1 s, Wave 0.5 s; node 0's x shows the time
  c.addEntityToScene(scene, root);
  const node = c.getChild(root, 0);
  const x = () => { c.getWorldPosition(node, pos); return pos[0]; };
  function expect(time, what) {
    const t = c.getAnimationTime(root);
    check(nearly(t, time) && nearly(x(), time), what + ": time " + t + " pose " + x() + " expected " + time);
  }
  frame(0);  // the first frame starts the clock (dt 0)

  // Time and pose per frame; a stall advances no more than 0.05 s.
  c.setAnimation(root, true, 0, 1);
  expect(0, "started at 0");
  frame(50);
  expect(0.05, "one frame");
  frame(2000);
  expect(0.1, "a 2 s stall counts 0.05 s");

  // The same animation again does not restart; pause keeps the time, resume carries on.
  c.setAnimation(root, true, 0, 1);
  frame(50);
  expect(0.15, "a second start carries on");
  c.setAnimation(root, false, 0, 1);
  frame(50);
  frame(50);
  expect(0.15, "paused");
  c.setAnimation(root, true, 0, 2);
  frame(50);
  expect(0.25, "resumed at double speed");

  // A time set from outside shows for exactly one frame, then the record advances from it.
  c.setAnimationTime(root, 0, 0.9);
  check(nearly(x(), 0.9), "the pose shows the set time at once");
  frame(50);
  expect(0.9, "the set time stays for one frame");

  // Completion: called with (root, animation); true loops on from time - duration.
  const calls = [];
  let answer = true;
  c.setOnAnimationComplete((entity, animation) => { calls.push([entity, animation]); return answer; });
  frame(50);  // 0.9 + 0.1 = 1.0: finished
  check(JSON.stringify(calls) === JSON.stringify([[root, 0]]), "completion (root, 0): " + JSON.stringify(calls));
  expect(0, "looped on at time - duration");
  frame(50);
  expect(0.1, "and plays on");

  // A jump past twice the duration restarts at 0 instead of wrapping.
  c.setAnimation(root, true, 0, 50);  // 0.05 s x 50 = 2.5 s
  frame(50);
  expect(0, "restart past twice the duration");

  // Switching animations starts the new one at 0; its time-set frame holds the pose.
  c.setAnimation(root, true, 1, 1);
  expect(0, "Wave starts at 0");
  frame(50);
  expect(0, "the switch frame holds");
  frame(50);
  expect(0.05, "Wave plays");

  // After the end (time at or past the duration) the same start restarts at 0.
  c.setAnimation(root, false, 1, 1);
  c.setAnimationTime(root, 1, 0.7);
  c.setAnimation(root, true, 1, 1);
  expect(0, "a start past the end restarts");

  // Completion results as booleans: "yes" loops, 0 and undefined stop.
  const results = [["yes", true], [0, false], [undefined, false]];
  for (const [value, loops] of results) {
    answer = value;
    c.setAnimation(root, true, 1, 1);
    c.setAnimationTime(root, 1, 0.49);
    frame(50);  // time-set frame
    frame(50);  // 0.54: finished
    const playing = c.getAnimationTime(root) !== 0 || (frame(50), c.getAnimationTime(root) !== 0);
    check(playing === loops, "completion answer " + String(value) + " loops: " + playing);
    if (!loops) check(nearly(x(), 0.49), "a stopped animation keeps its last pose: " + x());
  }

  // Without a function (an empty slot answers true) animations loop forever.
  c.setOnAnimationComplete(null);
  c.setAnimation(root, true, 1, 1);
  for (let i = 0; i < 40; ++i) frame(50);
  check(c.getAnimationTime(root) < 0.5 && c.getAnimationTime(root) >= 0, "loops without a function");

  // Records live in their root's scene: in no scene they hold still, and getAnimationTime is 0.
  c.removeEntityFromScene(scene, root);
  const held = x();
  frame(50);
  check(nearly(x(), held), "a record in no scene does not advance");
  check(c.getAnimationTime(root) === 0, "getAnimationTime of a scene-less record is 0");
  c.addEntityToScene(scene, root);
  frame(50);
  check(!nearly(x(), held), "the record moved with its root and plays again");

  // A record in a scene that is not open holds still until that scene opens.
  const other = c.createScene();
  c.addEntityToScene(other, root);
  const still = x();
  frame(50);
  check(nearly(x(), still), "a scene that is not open does not advance");
  c.openScene(other);
  frame(50);
  check(!nearly(x(), still), "the open scene advances it");

  // Bad arguments change nothing: no such animation, ids and numbers that are not whole.
  const before = c.getAnimationTime(root);
  c.setAnimation(root, true, 7, 1);
  c.setAnimation(root, true, 0.5, 1);
  c.setAnimation(root, true, 0, NaN);
  c.setAnimationTime(root, 9, 0.3);
  c.setAnimation(node, true, 0, 1);
  check(c.getAnimationTime(root) === before && c.getAnimationTime(node) === 0, "bad arguments change nothing");
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
