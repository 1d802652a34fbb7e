// Loading through createGlb and the animation lists.
const c = _creator;

async function main() {
  // Without the "uberarchive" option there is no glTF support: onLoaded(0).
  c.createEngine(null);
  check(await loadGlb("walk_run.glb") === 0, "no glTF support answers 0");

  c.createEngine(["uberarchive"]);
  let answered = false;
  const loaded = new Promise(resolve => c.createGlb(_creatorUtils.fetchLocal("walk_run.glb"), root => {
    answered = true;
    resolve(root);
  }, "unused"));
  check(!answered, "createGlb answers on a later turn");
  const root = await loaded;
  check(root > 0, "a loaded root");
  check(c.getName(c.getChild(root, 0)) === "node0", "node names become entity names");
  const list = c.getGlbAnimations(root);
  check(JSON.stringify(list) === JSON.stringify([{duration: 1.5, name: "Walk"}, {duration: 0.75, name: "Run"}]),
        "durations and names: " + JSON.stringify(list));

  const names = c.getGlbAnimations(await loadGlb("names.glb")).map(a => a.name);
  check(names.length === 4, "four names");
  check(names[0] === "a".repeat(44), "300 bytes arrive as 300 modulo 256 = 44");
  check(names[1] === "", "256 bytes arrive as none");
  check(names[2] === "", "a cut inside a character is not UTF-8: empty");
  check(names[3] === "\u00e9".repeat(22), "a cut between characters stays: " + names[3]);

  check(JSON.stringify(c.getGlbAnimations(await loadGlb("still.glb"))) === "[]", "no animations: empty array");
  check(JSON.stringify(c.getGlbAnimations(c.getChild(root, 0))) === "[]", "a node is no root: empty array");
  check(JSON.stringify(c.getGlbAnimations(-1)) === "[]" && c.getGlbAnimations("x").length === 0, "bad ids");
  check(await loadGlb("junk.glb") === 0, "junk bytes answer 0");
  check(await loadGlb("ktx2.glb") > 0, "a model with a KTX2 texture loads");

  // A stale buffer id: one log line and no answer.
  let staleAnswered = false;
  c.createGlb(987654321, () => { staleAnswered = true; });
  c.createGlb(1.5, () => { staleAnswered = true; });
  await turn(50);
  check(!staleAnswered, "a stale id is never answered");

  // A new engine starts without the old models.
  c.createEngine(null);
  check(c.getGlbAnimations(root).length === 0, "a new engine forgets the models");
  finish();
}
main().catch(error => { check(false, "threw " + error); finish(); });
