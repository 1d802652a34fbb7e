// What a project that fails to start does first: it sets a callback of its own in every place
// the 2D and 3D bridges keep one; with "scenes" it opens a 2D and a 3D scene of its own, with
// "engine" it builds a 3D engine of its own and opens a scene there; then it throws.
function startBroken(what) {
  function mine(what) { return function () { console.log("FAIL the failed world's " + what + " ran"); }; }
  _creator.setEarlyUpdate(mine("3D early update"));
  _creator.setLateUpdate(mine("3D late update"));
  _creator.setOnAnimationComplete(mine("3D animation callback"));
  _creator.setOnPhysicsEvent(mine("3D physics callback"));
  _rezazad2o.onUpdate(mine("2D update"));
  _rezazad2o.setOnPointer(mine("pointer callback"));
  _rezazad2o.setOnAnimEvent(mine("2D animation callback"));
  _rezazad2o.setOnPhysicsEvent(mine("2D physics callback"));
  if (what === "engine") _creator.createEngine(null);
  if (what === "scenes" || what === "engine") _creator.openScene(_creator.createScene());
  if (what === "scenes") _rezazad2o.openScene(_rezazad2o.createScene());
  throw new Error("this project fails to start");
}
