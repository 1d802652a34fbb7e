// Visibility along the hierarchy, including chains longer than the ancestor walk.
const c = _creator;
c.createEngine(null);
const scene = c.createScene();

const free = c.createEntity();
check(c.isVisible(free), "with nothing hidden every entity is visible");

// A chain of 260: the root hidden hides up to the 201st descendant, not beyond.
const chain = [c.createEntity()];
for (let i = 1; i < 260; i++) {
  const e = c.createEntity();
  c.setParent(e, chain[i - 1], false);
  chain.push(e);
}
c.addEntityToScene(scene, chain[0]);
c.setVisible(chain[0], false);
check(!c.isVisible(chain[0]), "the hidden root");
check(!c.isVisible(chain[1]) && !c.isVisible(chain[100]) && !c.isVisible(chain[201]),
  "descendants within 201 levels are hidden");
check(c.isVisible(chain[202]) && c.isVisible(chain[259]), "a hidden ancestor beyond the walk does not hide");
check(c.isVisible(free), "an unrelated entity stays visible");

// Hiding a descendant too, then showing the root: the descendant is still reported hidden.
c.setVisible(chain[5], false);
c.setVisible(chain[0], true);
check(c.isVisible(chain[0]) && c.isVisible(chain[4]), "showing the root shows its descendants");
check(!c.isVisible(chain[5]) && !c.isVisible(chain[6]), "a hidden descendant stays hidden for isVisible");

// Moving under a hidden parent and out again.
const hiddenParent = c.createEntity();
c.setVisible(hiddenParent, false);
const mover = c.createEntity(), moverChild = c.createEntity();
c.setParent(moverChild, mover, false);
c.setParent(mover, hiddenParent, false);
check(!c.isVisible(mover) && !c.isVisible(moverChild), "under a hidden parent");
c.setParentNull(mover, false);
check(c.isVisible(mover) && c.isVisible(moverChild), "detached from the hidden parent");

// A destroyed hidden entity is forgotten: hiding and destroying does not hide a later child.
const doomed = c.createEntity();
c.setVisible(doomed, false);
c.destroyEntity(doomed);
check(!c.isVisible(doomed), "a destroyed entity names nothing");

finish();
