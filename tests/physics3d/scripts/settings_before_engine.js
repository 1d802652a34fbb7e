// Gravity, capacity and interpolation given before createEngine are the world's settings once the
// engine exists; frames through test.frame3d.
const c = _creator;
c.physicsConfigure(0, 0, 0, 2);
c.setInterpolation(false);
c.createEngine([]);
const scene = c.createScene();
c.openScene(scene);
let t = 1000;
function frame(ms) { t += ms; test.frame3d(t); }

// No gravity: a dynamic body stays where it was made for a second.
const still = c.createEntity();
c.addEntityToScene(scene, still);
c.setPosition(still, 0, 5, 0);
const stillBody = c.physicsCreateSphere(still, 0.5, 2, 0);
check(stillBody > 0, "a body of the new world");
frame(0);
for (let i = 0; i < 62; i++) frame(16);
const p = new Float32Array(3);
c.getWorldPosition(still, p);
near(p, [0, 5, 0], "the body stays put without gravity", 1e-4);
const v = new Float32Array(3);
c.physicsGetLinearVelocity(stillBody, v);
near(v, [0, 0, 0], "and does not move", 1e-6);

// Capacity 2: a second body fits, a third does not.
const moving = c.createEntity();
c.addEntityToScene(scene, moving);
const movingBody = c.physicsCreateSphere(moving, 0.5, 2, 0);
check(movingBody > 0, "the second body fits");
check(c.physicsCreateSphere(c.createEntity(), 0.5, 2, 0) === 0, "a third body is past the capacity");

// Interpolation off: the pose written in a frame that stepped is the step's own, not a blend
// towards it (on, a frame 20 ms on would show a fifth of the step's move).
c.physicsSetLinearVelocity(movingBody, 0, 0, 6);
frame(20);
c.getWorldPosition(moving, p);
check(p[2] > 0.09, "the raw pose of the step: z " + p[2]);
const z = p[2];
frame(2);
c.getWorldPosition(moving, p);
check(p[2] === z, "a frame that did not step leaves the pose: z " + p[2]);
finish();
