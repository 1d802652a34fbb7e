// A video player's frames as a 3D texture: the runner's frames hand the player's newest RGBA
// frame to the texture, which is made at the first frame's size. The clip (CLIP_URL, given in
// front of this file) is a green picture the test made; the sky is black.
const c = _creator;
const kSide = 32;
c.createEngine([]);
const scene = c.createScene();
c.attachCameraToAR(scene, c.createEntity());
c.openScene(scene);
check(test.headless3d(kSide, kSide) === true, "headless swap chain");
c.setCameraProjection(scene, 90, 0.1, 100);
c.setSkybox(scene, 0x000000);

const material = c.createMaterial(_creatorUtils.fetchLocal("test_textured.filamat"));
c.setUniformRgba(material, "baseColor", 0xFFFFFFFF);
const screen = c.createEntity();
c.addEntityToScene(scene, screen);
c.setMesh(screen, material, new Float32Array([-2, -2, -2, 2, -2, -2, -2, 2, -2, 2, 2, -2]),
          new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]), new Uint16Array([0, 1, 2, 2, 1, 3]),
          new Float32Array([0, 0, 1, 0, 0, 1, 1, 1]), 0);

check(c.createMediaPlayerTexture(4242) === 0 && c.createMediaPlayerTexture(-1) === 0, "unknown players: 0");
const player = _creatorUtils.createVideoPlayer(CLIP_URL, null);
check(player >= 0, "a player for the clip: " + player);
// The first texture of the engine is a video: its id is 0, and it works.
const texture = c.createMediaPlayerTexture(player);
check(texture === 0, "the first texture's id: " + texture);
c.setUniformTexture(material, "baseColorMap", texture, 0, 0);

let time = 16;
function centre() {
  const pixels = test.readPixels3d(time += 16);
  if (!(pixels instanceof Uint8Array)) return [];
  const i = ((kSide >> 1) * kSide + (kSide >> 1)) * 4;
  return [pixels[i], pixels[i + 1], pixels[i + 2]];
}
near(centre(), [255, 255, 255], "before the first frame: the white placeholder", 3);

_creatorUtils.updateMediaPlayerPlaying(player, true);
let tries = 0;
function poll() {
  test.frame3d(time += 16);
  const colour = centre();
  const green = colour.length === 3 && colour[0] < 60 && colour[1] > 150 && colour[2] < 60;
  if (green || ++tries > 150) {
    check(green, "the clip's green reached the texture: " + JSON.stringify(colour));
    _creatorUtils.removeMediaPlayer(player);
    finish();
    return;
  }
  setTimeout(poll, 20);
}
poll();
