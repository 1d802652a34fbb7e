// `_creator` materials, textures and meshes in a real script world on the no-op backend: the
// package cache, stale ids, the asynchronous image texture, canvas textures and mesh checks.
#include "bridges/creator_canvas_handler.h"
#include "bridges/rovivur_uziveruvu.h"
#include "creator3d.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "package_changes.h"
#include "platform/main_loop.h"
#include "quiet_scene_manager.h"
#include "services/buffers.h"
#include "services/media_player_manager.h"
#include "test_resources.h"
#include "viewer/graphics_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Reads a whole resource as bytes; a file that cannot be opened yields an empty vector because the
// iterators meet at once.
std::vector<uint8_t> resource(const std::string& name) {
  std::ifstream in(vantrel::testing::testResourceFolder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets one script world holding _creator and _creatorCanvas, with an engine that the
// script itself creates in SetUp; TearDown releases the world and destroys the engine.
class MaterialBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is set before the script calls createEngine below, so the engine that call makes sees
    // the noop setting.
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    // The bridge holds its own pointer to the fixture's canvas handler, so a test can drop the
    // bridge's copy and still keep _creatorCanvas working.
    bridge.canvas = canvas;
    world = makeWorld();
    run("_creator.createEngine(null)");
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(creator3d::hasEngine());
  }
  void TearDown() override {
    if (world != nullptr) release(world);
    creator3d::destroyEngine();
  }

  // Every world is marked live and gets its own _creator and _creatorCanvas objects, wrapped for
  // that context; tests call this again to make a second world beside the fixture's.
  JSGlobalContextRef makeWorld() {
    JSGlobalContextRef made = newScriptContext();
    markWorldLive(made);
    for (auto [name, object] : {std::pair<const char*, JSObjectRef>{"_creator", bridge.wrap(made)},
                                {"_creatorCanvas", canvas->wrap(made)}}) {
      JSStringRef key = JSStringCreateWithUTF8CString(name);
      JSObjectSetProperty(made, JSContextGetGlobalObject(made), key, object, kJSPropertyAttributeNone, nullptr);
      JSStringRelease(key);
    }
    return made;
  }
  // The bridge's session and the live mark are ended before the context is released, and then the
  // caller's handle is nulled so TearDown never releases the same world twice.
  void release(JSGlobalContextRef& released) {
    bridge.releaseSession(released);
    markWorldReleased(released);
    JSGlobalContextRelease(released);
    released = nullptr;
  }

  // Runs the code in the given world, or in the fixture's world when none is given. Returns the
  // result as text, "exception: " plus the message when a value is thrown, or an empty string when
  // there is no result; tests compare these strings directly, as in "0,1".
  std::string run(const std::string& code, JSGlobalContextRef in = nullptr) {
    JSGlobalContextRef target = in != nullptr ? in : world;
    JSStringRef script = JSStringCreateWithUTF8CString(code.c_str());
    JSValueRef exception = nullptr;
    JSValueRef result = JSEvaluateScript(target, script, nullptr, nullptr, 1, &exception);
    JSStringRelease(script);
    if (exception != nullptr) return "exception: " + toText(target, exception);
    return result != nullptr ? toText(target, result) : "";
  }

  // Stores the bytes in the shared buffer store and returns the id that scripts pass to
  // createMaterial or createTexture.
  int64_t put(const std::vector<uint8_t>& bytes) { return Buffers::putBuffer(bytes); }

  // Pumps the main loop and re-evaluates the condition in the world until it reads "true" or ten
  // seconds pass; asynchronous answers reach scripts only on these turns.
  bool waitFor(const std::string& condition) {
    return platform::pumpMainLoopUntil([&] { return run(condition) == "true"; }, 10s);
  }

  GraphicsDevice device = GraphicsDevice::systemDefault();
  MediaPlayerManager players;
  // A display of 100 x 100 points, ready to render.
  testing::QuietSceneManager store{100, 100, true};
  // The bridge takes device, players and store, which are declared above it and so are built
  // first, since members are initialised in declaration order.
  RovivurUZIveruvu bridge{device, players, store};
  std::shared_ptr<CreatorCanvasHandler> canvas = std::make_shared<CreatorCanvasHandler>();
  JSGlobalContextRef world = nullptr;
};

TEST_F(MaterialBridge, EachPackageIsBuiltOncePerEngine) {
  const int64_t textured = put(resource("test_textured.filamat"));
  // The same buffer id is passed twice in one script.
  const std::string ids = run("[_creator.createMaterial(" + std::to_string(textured) + "), _creator.createMaterial(" +
                              std::to_string(textured) + ")].join()");
  // Each call gives a new instance id, counting up from 0.
  EXPECT_EQ(ids, "0,1") << "two instances";
  // The second call reuses the material built by the first, so the package is built only once.
  EXPECT_EQ(creator3d::materialCount(), 1u) << "of one material";

  // Creating the engine again empties the material cache and restarts the numbering, so the same
  // buffer gives instance 0 again.
  run("_creator.createEngine(null)");
  EXPECT_EQ(creator3d::materialCount(), 0u);
  EXPECT_EQ(run("_creator.createMaterial(" + std::to_string(textured) + ")"), "0");
  EXPECT_EQ(creator3d::materialCount(), 1u) << "a new engine builds the package again";
}

TEST_F(MaterialBridge, StaleAndRefusedBuffersAnswerZeroAndAreNotCached) {
  CaptureStdout();
  EXPECT_EQ(run("_creator.createMaterial(987654321)"), "0");
  // 1.5 is not a whole id; the bridge reports it as stale id -1.
  EXPECT_EQ(run("_creator.createMaterial(1.5)"), "0");
  const std::string printed = GetCapturedStdout();
  EXPECT_NE(printed.find("[Buffers] createMaterial: stale id 987654321\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("[Buffers] createMaterial: stale id -1\n"), std::string::npos) << printed;

  const std::vector<uint8_t> good = resource("test_unlit.filamat");
  // The first third of a valid package, stored as a buffer of its own.
  const int64_t truncated = put(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 3));
  CaptureStdout();
  EXPECT_EQ(run("_creator.createMaterial(" + std::to_string(truncated) + ")"), "0");
  // The same truncated id twice: each call checks the bytes again and prints again, so exactly two
  // lines show that refusals are not cached.
  EXPECT_EQ(run("_creator.createMaterial(" + std::to_string(truncated) + ")"), "0");
  const std::string refused = GetCapturedStdout();
  EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 2) << "one line per refusal, not cached: " << refused;
  EXPECT_EQ(creator3d::materialCount(), 0u);
  EXPECT_EQ(creator3d::materialInstanceCount(), 0u);
}

// Each of these packages ended the process inside Filament before it was checked.
TEST_F(MaterialBridge, ScriptsHandingOverChangedPackagesGetZeroAndKeepRunning) {
  const std::vector<uint8_t> good = resource("test_params.filamat");
  const auto changes = testing::paramsPackageChanges();
  // Each change is stored under a new id; every one must answer 0 and print a refusal line.
  for (const testing::PackageChange& change : changes) {
    const int64_t id = put(testing::changed(good, change));
    CaptureStdout();
    EXPECT_EQ(run("_creator.createMaterial(" + std::to_string(id) + ")"), "0") << change.what;
    const std::string printed = GetCapturedStdout();
    EXPECT_NE(printed.find("[creator-gl] createMaterial: refused package ("), std::string::npos)
        << change.what << ": " << printed;
  }
  EXPECT_EQ(creator3d::materialCount(), 0u);
  // This 0 is the intact package's first instance, since none of the changed packages made one.
  EXPECT_EQ(run("_creator.createMaterial(" + std::to_string(put(good)) + ")"), "0") << "the intact package's instance";
  EXPECT_EQ(creator3d::materialCount(), 1u);
  EXPECT_EQ(creator3d::materialInstanceCount(), 1u);
}

TEST_F(MaterialBridge, UniformCallsWithBadArgumentsDoNothing) {
  const int64_t params = put(resource("test_params.filamat"));
  run("var m = _creator.createMaterial(" + std::to_string(params) + ")");
  const std::string calls =
      "_creator.setUniformRgb(m, 'tint', 0x336699); _creator.setUniformColor(m, 'tint', -1);"
      "_creator.setUniformRgba(m, 'glaze', 0xFF000080); _creator.setUniformRgba(m, 'glaze', NaN);"
      "_creator.setUniformFloat(m, 'strength', Infinity); _creator.setUniformFloat(m, 'strength', 0.5);"
      "_creator.setUniformBoolean(m, 'useGlaze', 1); _creator.setUniformBoolean(-3, 'useGlaze', 1);"
      "_creator.setUniformArray(m, 'shift', new Float32Array([0.1, 0.2]));"
      "_creator.setUniformArray(m, 'glaze', new Float32Array([1, 0, 0, 1]).buffer);"
      "_creator.setUniformArray(m, 'glaze', new Float32Array(5)); _creator.setUniformArray(m, 'glaze', [1, 2, 3, 4]);"
      "_creator.setUniformArray(m, 'glaze', new Uint8Array(4)); _creator.setUniformArray(m, 'glaze', null);"
      "_creator.setUniformTexture(m, 'sky', 0, 1, 300); _creator.setUniformTexture(m, 'sky', 7, 1, 1);"
      "_creator.setUniformNull(m, 'sky'); _creator.setUniformNull(m); _creator.setUniformRgb(m);"
      "_creator.setMaterial(1, m, -1); _creator.getMaterial(0, 0) + ':' + _creator.getMaterial(1.5, 0)";
  // "0:0" shows that no call threw and that getMaterial answers 0 both for entity 0 and for the
  // non-integer 1.5.
  EXPECT_EQ(run(calls), "0:0");
  // No call among them made or copied an instance.
  EXPECT_EQ(creator3d::materialInstanceCount(), 1u);
}

TEST_F(MaterialBridge, CanvasSurfacesBecomeTexturesAndReplaceThem) {
  // rasterize fills a w × h surface with the given colour and returns its id; the command array is
  // passed through unchanged.
  run("function surface(w, h, colour) {"
      "  return _creatorCanvas.rasterize(0, w, h, 1, new Float32Array([6, 0, 25, 0, 0, w, h]), 7, [colour]); }");
  // 9999 names no surface.
  EXPECT_EQ(run("_creator.createTextureFromCanvas(9999)"), "0");
  EXPECT_EQ(creator3d::textureCount(), 0u) << "no surface, no texture";
  // The first texture takes id 0 and has the surface's size of 4 × 2.
  EXPECT_EQ(run("var t = _creator.createTextureFromCanvas(surface(4, 2, '#ff0000')); t"), "0");
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(creator3d::textureSize(0, &width, &height));
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 2u);
  // A surface of a new size, 3 × 5, replaces texture 0; surface 9999 and texture 40 do not exist
  // and change nothing, so the count stays at 1.
  run("_creator.updateTextureFromCanvas(t, surface(3, 5, '#00ff00')); _creator.updateTextureFromCanvas(t, 9999);"
      "_creator.updateTextureFromCanvas(40, surface(1, 1, '#00ff00'))");
  ASSERT_TRUE(creator3d::textureSize(0, &width, &height));
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 5u);
  EXPECT_EQ(creator3d::textureCount(), 1u);

  // Only the bridge's pointer is dropped; _creatorCanvas still makes surfaces, but the bridge can
  // no longer read them.
  bridge.canvas.reset();
  EXPECT_EQ(run("_creator.createTextureFromCanvas(surface(1, 1, '#0000ff'))"), "0");
  EXPECT_EQ(creator3d::textureCount(), 1u) << "without the canvas nothing is made";
}

TEST_F(MaterialBridge, ImageTexturesAnswerOnALaterTurn) {
  // The PNG buffer id is read right after toFile, so this test expects the success callback to
  // have run during that call.
  run("var answers = [], png = -1;"
      "_creatorCanvas.toFile(_creatorCanvas.rasterize(0, 5, 3, 1, new Float32Array([6, 0, 25, 0, 0, 5, 3]), 7,"
      "  ['#ff0000']), 'png', function (id) { png = id; }, function () {});");
  const std::string png = run("png");
  CaptureStdout();
  // Two requests with the valid PNG and one with a stale id; ok and no record each answer as it
  // arrives.
  run("function ok(t, w, h) { answers.push('ok ' + t + ' ' + w + 'x' + h); }"
      "function no(e) { answers.push((e instanceof Error) + ' ' + e.message); }"
      "_creator.createTexture(" + png + ", ok, no);"
      "_creator.createTexture(424242, ok, no);"
      "_creator.createTexture(" + png + ", ok, no);");
  EXPECT_EQ(run("answers.length"), "0") << "nothing is answered during the call";
  // All three answers arrive on later main loop turns, and the wait gives up after ten seconds.
  ASSERT_TRUE(waitFor("answers.length === 3"));
  const std::string printed = GetCapturedStdout();
  EXPECT_NE(printed.find("[Buffers] createTexture: stale id 424242"), std::string::npos) << printed;
  // The stale id reaches no as an Error whose message is "Failed to create texture".
  EXPECT_EQ(run("answers.filter(a => a === 'true Failed to create texture').length"), "1") << run("answers.join('|')");
  EXPECT_EQ(run("answers.filter(a => a.startsWith('ok ') && a.endsWith(' 5x3')).length"), "2");
  // Each successful decode makes its own texture, so the same PNG twice gives two textures.
  EXPECT_EQ(creator3d::textureCount(), 2u);

  // Bytes that are no image.
  const int64_t junk = put({1, 2, 3, 4, 5});
  run("answers = []; _creator.createTexture(" + std::to_string(junk) + ", ok, no)");
  ASSERT_TRUE(waitFor("answers.length === 1"));
  EXPECT_EQ(run("answers[0]"), "true Failed to create texture");
  // A failed decode takes no texture id, so the count stays at 2.
  EXPECT_EQ(creator3d::textureCount(), 2u) << "a failed image uses no texture id";
}

TEST_F(MaterialBridge, AWorldReleasedBeforeTheAnswerGetsNone) {
  JSGlobalContextRef other = makeWorld();
  // The texture request is made inside toFile's callback in the second world, and that world is
  // released before the main loop runs again.
  run("var answered = false;"
      "_creatorCanvas.toFile(_creatorCanvas.rasterize(0, 2, 2, 1, new Float32Array([6, 0, 25, 0, 0, 2, 2]), 7,"
      "  ['#ffffff']), 'png', function (id) { _creator.createTexture(id, function () { answered = true; },"
      "  function () { answered = true; }); }, function () {});", other);
  const uint32_t before = creator3d::textureCount();
  release(other);
  // Twenty turns of up to 20 ms give the decode time to finish; an unchanged texture count shows
  // that the answer for the released world made nothing.
  for (int i = 0; i < 20; ++i) platform::pumpMainLoop(20ms);
  EXPECT_EQ(creator3d::textureCount(), before) << "no texture is made for a world that is gone";
}

TEST_F(MaterialBridge, MeshesNeedTypedArraysOfEnoughElements) {
  const int64_t unlit = put(resource("test_unlit.filamat"));
  run("var m = _creator.createMaterial(" + std::to_string(unlit) + ");"
      "var P = new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]), N = new Float32Array(9), U = new Float32Array(6),"
      "    I = new Uint16Array([0, 1, 2]);"
      "function built(p, n, i, u, instance) { var e = _creator.createEntity();"
      "  _creator.setMesh(e, instance === undefined ? m : instance, p, n, i, u, 0); return _creator.hasMesh(e); }");
  // Only Float32Array data and Uint16Array indices are accepted. 65536 vertices (3 × 65536 floats)
  // are the most that 16-bit indices 0 to 65535 can reach, so 65537 vertices are refused.
  const std::pair<const char*, const char*> cases[] = {
      {"built(P, N, I, U)", "true"},
      {"built(P.subarray(1), N, I, U)", "false"},  // 8 floats: two vertices, index 2 beyond them
      {"built(new Float32Array(0), N, new Uint16Array(0), U)", "false"},
      {"built(P, new Float32Array(8), I, U)", "false"},
      {"built(P, N, I, new Float32Array(5))", "false"},
      {"built(P, N, new Uint16Array([0, 1, 3]), U)", "false"},
      {"built(P, N, new Uint16Array(0), U)", "false"},
      {"built(P, N, new Uint32Array([0, 1, 2]), U)", "false"},
      {"built(P, N, [0, 1, 2], U)", "false"},
      {"built(Array.from(P), N, I, U)", "false"},
      {"built(new Float64Array(9), N, I, U)", "false"},
      {"built(P, N, I, U, 77)", "false"},
      {"built(P, N, I, U, -1)", "false"},
      {"built(new Float32Array(3 * 65537), new Float32Array(3 * 65537), I, new Float32Array(2 * 65537))", "false"},
      {"built(new Float32Array(3 * 65536), new Float32Array(3 * 65536), I, new Float32Array(2 * 65536))", "true"},
      {"_creator.hasMesh(-1) || _creator.hasMesh(0) || _creator.hasMesh('x')", "false"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(run(code), expected) << code;
}

TEST_F(MaterialBridge, VideoTexturesOfUnknownPlayersAnswerZero) {
  // Players 5 and -1 were never made; the two zeros add up to "0", and no texture is created.
  EXPECT_EQ(run("_creator.createMediaPlayerTexture(5) + _creator.createMediaPlayerTexture(-1)"), "0");
  EXPECT_EQ(creator3d::textureCount(), 0u);
}

}  // namespace
}  // namespace vantrel
