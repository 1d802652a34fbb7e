// Texture ids and refusals through the GL context; the frame's dt and the order of its steps and
// events.
#include <cairo.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "render_fixture.h"

using namespace engine2d;

namespace {

// A PNG of w × h pixels, encoded in memory.
std::vector<uint8_t> pngBytes(int w, int h) {
  // Paints the whole w × h ARGB surface red, so the decoded texture must draw red.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<uint8_t> bytes;
  // Cairo hands over the PNG in chunks. The captureless lambda appends each chunk to the vector
  // passed as the closure and reports success, so encoding goes on.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// Both callbacks write here, so their order of delivery shows in one list.
std::vector<std::string> g_events;
// When set, recordAnim reads g_seenTarget into it from inside the callback. This captures what the
// target held at the moment of delivery.
std::vector<uint8_t>* g_seenPixels = nullptr;
int32_t g_seenTarget = 0;

void recordAnim(int32_t entity, int32_t clip, int32_t type) {
  g_events.push_back("anim " + std::to_string(entity) + " " + std::to_string(clip) + " " + std::to_string(type));
  if (g_seenPixels != nullptr) c2dReadTarget(g_seenTarget, g_seenPixels->data(), static_cast<int64_t>(g_seenPixels->size()));
}

void recordPhysics(int32_t a, int32_t b, int32_t kind) {
  g_events.push_back("physics " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(kind));
}

}  // namespace

TEST_F(Render2D, EncodedImagesBecomeTexturesOfTheirSize) {
  const std::vector<uint8_t> png = pngBytes(64, 32);
  const Texture2DId t = c2dCreateTexture(png.data(), static_cast<int64_t>(png.size()));
  // clean() emptied the tables, so the first texture takes id 1.
  ASSERT_EQ(t, 1);
  EXPECT_EQ(c2dGetTextureWidth(t), 64);
  EXPECT_EQ(c2dGetTextureHeight(t), 32);
  EXPECT_NE(g_textures[t].image, 0u);
  const Scene2DId scene = openScene();
  sprite(scene, t, 0, 0, 20, 20);
  render();
  EXPECT_EQ(at(kW / 2, kH / 2), kRed);
}

TEST_F(Render2D, RefusalsAnswerZeroAndUseNoId) {
  const std::string text = "not an image at all";
  const std::vector<uint8_t> png = pngBytes(4, 4);
  const std::vector<uint8_t> pixel = solidPixels(1, 1, kRed);
  struct Case {
    const char* name;
    std::function<Texture2DId()> create;
  };
  const Case cases[] = {
      {"bytes that are no image", [&] { return c2dCreateTexture(text.data(), static_cast<int64_t>(text.size())); }},
      {"null bytes", [&] { return c2dCreateTexture(nullptr, 10); }},
      {"zero length", [&] { return c2dCreateTexture(png.data(), 0); }},
      {"negative length", [&] { return c2dCreateTexture(png.data(), -5); }},
      {"over 2^31 - 1 bytes", [&] { return c2dCreateTexture(png.data(), int64_t{INT_MAX} + 1); }},
      {"a cut-off image", [&] { return c2dCreateTexture(png.data(), 20); }},
      {"width 0", [&] { return c2dCreateTextureFromRGBA(pixel.data(), 0, 1); }},
      {"negative height", [&] { return c2dCreateTextureFromRGBA(pixel.data(), 1, -1); }},
      {"a side above 16384", [&] { return c2dCreateTextureFromRGBA(pixel.data(), 16385, 1); }},
      {"more than 64 Mi pixels", [&] { return c2dCreateTextureFromRGBA(pixel.data(), 8192, 8193); }},
      {"null pixels", [&] { return c2dCreateTextureFromRGBA(nullptr, 1, 1); }},
  };
  // Made before the refusals, so that any refusal taking a slot would push the next id past 2.
  const Texture2DId first = texture(1, 1, kRed);
  EXPECT_EQ(first, 1);
  for (const Case& c : cases) EXPECT_EQ(c.create(), 0) << c.name;
  // Slot 0 plus the one texture, since ids start at 1.
  EXPECT_EQ(g_textures.size(), 2u) << "no refusal took a slot";
  EXPECT_EQ(texture(1, 1, kRed), 2) << "the next success takes the next id";
  c2dDestroyTexture(first);
  EXPECT_EQ(c2dGetTextureWidth(first), 0);
  // Destroying id 1 frees nothing for reuse: after ids 1 and 2 the next one is 3.
  EXPECT_EQ(texture(1, 1, kRed), 3) << "ids of destroyed textures never come back";
  // Destroying a texture twice, id 0 and an id never given out are all expected to be ignored.
  c2dDestroyTexture(first);  // twice: nothing
  c2dDestroyTexture(0);
  c2dDestroyTexture(99);
}

TEST_F(Render2D, UpdatingATextureKeepsItsIdAndTheSpritesTheirSize) {
  const Scene2DId scene = openScene();
  const Texture2DId t = texture(2, 2, kRed);
  const Entity2DId e = sprite(scene, t, 0, 0, 20, 20);
  const std::vector<uint8_t> bigger = solidPixels(8, 4, kGreen);
  c2dUpdateTextureFromRGBA(t, bigger.data(), 8, 4);
  EXPECT_EQ(c2dGetTextureWidth(t), 8);
  EXPECT_EQ(c2dGetTextureHeight(t), 4);
  // The update changes the texture's size but not the entity's sprite size.
  EXPECT_EQ(g_entities[e].width, 20);
  render();
  EXPECT_EQ(at(kW / 2, kH / 2), kGreen);
  // A 20-wide sprite at the centre spans x 90 to 110, so x 112 is background.
  EXPECT_EQ(at(kW / 2 + 12, kH / 2), kBlack) << "still drawn 20 wide";
  // Refused updates leave the texture as it was.
  c2dUpdateTextureFromRGBA(t, bigger.data(), 0, 4);
  c2dUpdateTextureFromRGBA(t, bigger.data(), 16385, 1);
  c2dUpdateTextureFromRGBA(t, nullptr, 8, 4);
  c2dUpdateTextureFromRGBA(99, bigger.data(), 8, 4);
  // Each refused update (zero width, a side above 16384, null pixels, an unknown id) left the
  // width at 8.
  EXPECT_EQ(c2dGetTextureWidth(t), 8);
  render();
  EXPECT_EQ(at(kW / 2, kH / 2), kGreen);
}

TEST_F(Render2D, TargetsAreRefusedOutsideTheirSizesAndReadOnlyWhole) {
  EXPECT_EQ(c2dCreateTarget(0, 10), 0);
  EXPECT_EQ(c2dCreateTarget(10, -1), 0);
  EXPECT_EQ(c2dCreateTarget(16385, 10), 0);
  const int32_t small = c2dCreateTarget(3, 2);
  // A new target gets an id above the fixture's own target.
  ASSERT_GT(small, target);
  std::vector<uint8_t> out(3 * 2 * 4);
  // 3 × 2 pixels × 4 bytes needs 24 bytes, so 23 is one short.
  EXPECT_FALSE(c2dReadTarget(small, out.data(), 23)) << "short buffer";
  EXPECT_TRUE(c2dReadTarget(small, out.data(), 24));
  EXPECT_FALSE(c2dReadTarget(99, out.data(), 24));
  EXPECT_FALSE(c2dReadTarget(small, nullptr, 24));
  c2dDestroyTarget(small);
  EXPECT_FALSE(c2dReadTarget(small, out.data(), 24)) << "destroyed";
  EXPECT_EQ(rezazad2oVersion(), 1);
}

// The frame's dt shows in how far a clip of 100 frames a second has run.
TEST_F(Render2D, FrameDeltaStartsAtZeroIsCappedAndNeverNegative) {
  const Entity2DId e = c2dCreateEntity();
  std::vector<float> frames;
  for (int i = 0; i < 1000; ++i) frames.insert(frames.end(), {0, 0, 1, 1});
  // 1000 frames of four floats at 100 frames a second, not looping. The shown frame is elapsed
  // seconds × 100, rounded down.
  c2dPlayAnimation(e, c2dDefineAnimation(e, frames.data(), 1000, 100, false, 4000));
  struct Step {
    double nowMs;
    int32_t frame;
  };
  const Step steps[] = {
      {5000, 0},  // the first frame: dt 0
      {5016, 1},  // 0.016 s
      {5216, 6},  // a 200 ms stall counts as 0.05 s
      {5100, 6},  // the clock went back: 0
      {5116, 8},
      {NAN, 8},   // no time: nothing moves, the previous time stays
      {5132, 9},
  };
  // Traced: +16 ms gives 0.016 s, frame 1. The 200 ms stall adds 0.05, giving 0.066, frame 6.
  // Going back to 5100 adds 0 but makes 5100 the previous time, so 5116 adds 0.016, giving 0.082,
  // frame 8. NAN keeps 5116, so 5132 gives 0.098, frame 9.
  for (const Step& s : steps) {
    c2dRenderGL(target, s.nowMs);
    EXPECT_EQ(c2dGetAnimationFrame(e), s.frame) << "at " << s.nowMs;
  }
  c2dRender(5148);  // without the pass the frame still advances
  // 5148 adds 0.016 to 0.098, giving 0.114 s, frame 11.
  EXPECT_EQ(c2dGetAnimationFrame(e), 11);
}

// Events queued during a frame are delivered after its pass, animation events first; the
// callback already sees the new frame in the target.
TEST_F(Render2D, EventsArriveAfterTheDrawnFrameAnimationFirst) {
  g_events.clear();
  c2dSetAnimEventCallback(recordAnim);
  c2dSetPhysicsEventCallback(recordPhysics);
  c2dPhysicsConfigure(0, 0, 1, 4);
  const Entity2DId a = c2dCreateEntity();
  const Entity2DId b = c2dCreateEntity();
  // With boxes of 5 units about origins only 1 apart, the bodies overlap. A contact therefore
  // begins on the first step that advances time.
  c2dSetPosition(b, 1, 0);
  for (const Entity2DId e : {a, b}) {
    const Body2DId body = c2dPhysicsCreateBody(e, C2D_BODY_DYNAMIC);
    c2dPhysicsAddBox(body, 5, 5, 0, 0, 1, 0.5f, 0, false);
  }
  const float frames[] = {0, 0, 1, 1, 0, 0, 1, 1};
  // The 30 ms of the second frame runs this looping clip far enough for exactly one animation
  // event.
  c2dPlayAnimation(a, c2dDefineAnimation(a, frames, 2, 100, true, 8));

  std::vector<uint8_t> seen(pixels.size(), 0);
  g_seenPixels = &seen;
  g_seenTarget = target;
  c2dRenderGL(target, 1000);
  EXPECT_TRUE(g_events.empty()) << "dt 0: nothing moved";
  // A green clear reads back as red 0 and green 255.
  c2dSetClearColor(0, 1, 0, 1);  // no scene open: the global colour
  c2dRenderGL(target, 1030);
  g_seenPixels = nullptr;
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0], "anim " + std::to_string(a) + " 0 0");
  EXPECT_EQ(g_events[1].rfind("physics ", 0), 0u) << g_events[1];
  EXPECT_EQ(g_events[1].substr(g_events[1].size() - 2), " 0") << "a contact begin";
  // seen holds the target as recordAnim read it during delivery. Red 0 and green 255 are the new
  // green clear, not the zeros seen started with.
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[1], 255) << "the callback saw the frame already drawn";
  // Unhooks both callbacks so that no later frame calls into this test's recorders.
  c2dSetAnimEventCallback(nullptr);
  c2dSetPhysicsEventCallback(nullptr);
}
