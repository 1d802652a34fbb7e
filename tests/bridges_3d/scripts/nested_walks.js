// traverse inside traverse: each walk calls its own function, whatever the walks inside it do.
const c = _creator;
c.createEngine(null);

// A root with `count` children in a chain below one another.
function chain(count) {
  const root = c.createEntity();
  let parent = root;
  for (let i = 0; i < count; ++i) {
    const e = c.createEntity();
    c.setParent(e, parent, false);
    parent = e;
  }
  return root;
}
const outerRoot = chain(5), innerRoot = chain(5);

// [what, body of the outer walk's callback given the counts]: the outer walk visits 5 entities
// and the inner walks, each started from an outer visit, visit 5 each.
const cases = [
  ["one inner walk at the first visit", (n, first) => {
    if (first) c.traverse(innerRoot, () => n.inner++);
  }, {outer: 5, inner: 5}],
  ["an inner walk at every visit", n => c.traverse(innerRoot, () => n.inner++), {outer: 5, inner: 25}],
  ["an inner walk that walks again inside", (n, first) => {
    if (first) c.traverse(innerRoot, () => {
      n.inner++;
      c.traverse(innerRoot, () => n.innermost++);
    });
  }, {outer: 5, inner: 5, innermost: 25}],
  ["an inner walk given no function", n => c.traverse(innerRoot, "not a function"), {outer: 5, inner: 0}],
  ["an inner walk from a leaf", (n, first) => {
    if (first) c.traverse(c.createEntity(), () => n.inner++);
  }, {outer: 5, inner: 0}],
];
for (const [what, visit, expected] of cases) {
  const n = {outer: 0, inner: 0, innermost: 0};
  c.traverse(outerRoot, () => visit(n, n.outer++ === 0));
  if (expected.innermost === undefined) delete n.innermost;
  same(n, expected, what);
}

// A walk after the nested ones calls only its own function.
let later = 0;
c.traverse(innerRoot, () => later++);
same(later, 5, "a later walk alone");
finish();
