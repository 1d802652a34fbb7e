// 4,096 dynamic boxes (the world's body bound) put on one spot, then three frames drawn as in a
// window (--frames): the world declines the bodies and pairs past its bounds, and goes on.
const c = _creator;
c.createEngine([]);
const scene = c.createScene();
c.openScene(scene);
const COUNT = 4096;
let made = 0;
for (let i = 0; i < COUNT; ++i) {
  const e = c.createEntity();
  c.addEntityToScene(scene, e);
  if (c.physicsCreateBox(e, 0.5, 0.5, 0.5, 2, 1) !== 0) ++made;
}
console.log("bodies made: " + made);
let frames = 0;
c.setEarlyUpdate(() => {
  if (++frames === 3) test.exit(0);
});
