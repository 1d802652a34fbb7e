// Without Filament the engine is refused, on the no-op backend too.
same(test.missingLibrary("filament"), true, "the group is pointed at a missing library");
_creator.createEngine([]);
same(_creator.createEntity(), 0, "no engine: no entity");
console.log("the script went on");
done();
