// Without GL and EGL the engine is refused, and nothing 3D is made.
same(test.missingLibrary("gl"), true, "the group is pointed at a missing library");
_creator.createEngine(["uberarchive"]);
same(_creator.createScene(), 0, "no engine: no scene");
same(_creator.createEntity(), 0, "no engine: no entity");
console.log("the script went on");
done();
