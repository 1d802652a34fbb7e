// The one image decoder through its three users: 2D textures, 3D textures and canvas images.
// PNG, JPEG and Radiance HDR decode; other formats are refused (16-bit PNM's reader read past its
// buffer), and so is an HDR file whose coded scanlines are cut off or hold an empty run (its
// reader looped for ever on the main thread).
const c = _creator;
c.createEngine([]);

function square(mime) {
  const red = new Float32Array([6, 0, 25, 0, 0, 5, 3]);
  let buffer = -1;
  _creatorCanvas.toFile(_creatorCanvas.rasterize(0, 5, 3, 1, red, red.length, ["#ff0000"]), mime,
                        id => { buffer = id; }, () => {});
  return buffer;
}

// [name, buffer id, width and height when it decodes]
const cases = [
  ["PNG", square("image/png"), [5, 3]],
  ["JPEG", square("image/jpeg"), [5, 3]],
  ["HDR", _creatorUtils.fetchLocal("sky.hdr"), [9, 2]],
  ["16-bit PNM", _creatorUtils.fetchLocal("deep.pnm"), null],
  ["8-bit PNM", _creatorUtils.fetchLocal("plain.pnm"), null],
  ["GIF", _creatorUtils.fetchLocal("tiny.gif"), null],
  ["BMP", _creatorUtils.fetchLocal("tiny.bmp"), null],
  ["HDR cut off", _creatorUtils.fetchLocal("cut.hdr"), null],
  ["HDR with an empty run", _creatorUtils.fetchLocal("empty_run.hdr"), null],
];

const pending = [];
for (const [name, buffer, size] of cases) {
  check(typeof buffer === "number" && buffer >= 0, name + ": bytes in the store");
  let texture2d = null;
  _rezazad2o.createTexture(buffer, (id, w, h) => { texture2d = [w, h]; }, e => { texture2d = e.message; });
  same(texture2d, size || "creator-2d: texture decode failed", name + " as a 2D texture");

  let image = null;
  _creatorCanvas.loadImage("", buffer, (id, w, h) => { image = [w, h]; }, () => { image = "error"; });
  same(image, size || "error", name + " as a canvas image");

  pending.push(new Promise(resolve => {
    c.createTexture(buffer, (id, w, h) => resolve([w, h]), e => resolve(e.message));
  }).then(texture3d => same(texture3d, size || "Failed to create texture", name + " as a 3D texture")));
}
Promise.all(pending).then(done);
