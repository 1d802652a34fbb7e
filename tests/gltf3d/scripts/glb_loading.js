// Put after the shared checks in front of the glTF scripts.
// A model from the script's folder, loaded through createGlb: resolves with the root (0 on failure).
function loadGlb(name) {
  return new Promise(resolve => _creator.createGlb(_creatorUtils.fetchLocal(name), resolve, null));
}
