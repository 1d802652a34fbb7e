#include "runner_test_functions.h"

#include "creator3d.h"
#include "engine/script_value.h"
#include "runtime/vantrel_engine.h"
#include "lazy/vantrel_lazy_filament.h"
#include "lazy/vantrel_lazy_gl.h"
#include "lazy/vantrel_lazy_gst.h"
#include "lazy/vantrel_lazy_soup.h"
#include "offscreen_root.h"
#include "runner_3d_functions.h"
#include "runner_particle_functions.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "ui/creator_ui_store.h"

#include <SDL_scancode.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

namespace pv = platform::view;

namespace {

using Args = std::span<const JSValueRef>;
using Body = NativeResult (*)(RunnerTest& test, JSContextRef context, Args arguments);

// Points beyond any root; larger numbers are refused before they become indexes.
constexpr double kMaxCoordinate = 1e6;

NativeResult refuse(const char* function, const std::string& why) {
  platform::printErrorLine(std::string("vantrel-script: ") + function + ": " + why);
  return nlohmann::json(false);
}

std::optional<double> finiteNumber(JSContextRef context, Args arguments, std::size_t i) {
  if (i >= arguments.size() || !JSValueIsNumber(context, arguments[i])) return std::nullopt;
  const double value = JSValueToNumber(context, arguments[i], nullptr);
  if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) return std::nullopt;
  return value;
}

std::optional<int> wholeNumber(JSContextRef context, Args arguments, std::size_t i) {
  std::optional<double> value = finiteNumber(context, arguments, i);
  if (!value || *value != std::trunc(*value)) return std::nullopt;
  return static_cast<int>(*value);
}

double nowSeconds() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

// test.exit(code): whole numbers 0 to 255 end the run with that status, anything else with 1;
// no argument is 0. The first exit wins; no scene frame runs after it, and the loop ends after the
// current turn.
NativeResult exitRun(RunnerTest& test, JSContextRef context, Args arguments) {
  if (test.exitStatus) return {};
  int status = 0;
  if (!arguments.empty() && !JSValueIsUndefined(context, arguments[0])) {
    const double value = JSValueToNumber(context, arguments[0], nullptr);
    status = std::isfinite(value) && value >= 0 && value <= 255 && value == std::trunc(value)
                 ? static_cast<int>(value)
                 : 1;
  }
  test.exitStatus = status;
  test.engine.endRun();
  platform::quitMainLoop();
  return {};
}

// test.mouse(kind, x, y[, clickCount[, button]]): one mouse event at a root point, with button 1
// (left, the default) or 3 (right), numbered as the window system numbers them.
NativeResult mouse(RunnerTest& test, JSContextRef context, Args arguments) {
  const std::string kind = arguments.empty() ? "" : toText(context, arguments[0]);
  pv::EventType type;
  if (kind == "down") {
    type = pv::EventType::MouseDown;
  } else if (kind == "drag") {
    type = pv::EventType::MouseDragged;
  } else if (kind == "up") {
    type = pv::EventType::MouseUp;
  } else if (kind == "move") {
    type = pv::EventType::MouseMoved;
  } else {
    return refuse("test.mouse", "the kind must be \"down\", \"drag\", \"up\" or \"move\"");
  }
  std::optional<double> x = finiteNumber(context, arguments, 1);
  std::optional<double> y = finiteNumber(context, arguments, 2);
  if (!x || !y) return refuse("test.mouse", "x and y must be finite numbers");
  pv::Event event = pv::Event::mouse(type, {*x, *y});
  if (arguments.size() > 3 && !JSValueIsUndefined(context, arguments[3])) {
    std::optional<int> clicks = wholeNumber(context, arguments, 3);
    if (!clicks || *clicks < 1 || *clicks > 100) return refuse("test.mouse", "the click count must be 1 to 100");
    event.clickCount = *clicks;
  }
  if (arguments.size() > 4 && !JSValueIsUndefined(context, arguments[4])) {
    std::optional<int> button = wholeNumber(context, arguments, 4);
    if (!button || (*button != 1 && *button != 3)) return refuse("test.mouse", "the button must be 1 (left) or 3 (right)");
    event.button = *button == 3 ? pv::MouseButton::Right : pv::MouseButton::Left;
  }
  event.timestamp = nowSeconds();
  test.root.events().dispatch(event);
  return nlohmann::json(true);
}

// test.wheel(x, y, dx, dy): moves the visible area under the point by (dx, dy) points.
NativeResult wheel(RunnerTest& test, JSContextRef context, Args arguments) {
  std::optional<double> values[4];
  for (std::size_t i = 0; i < 4; ++i) {
    values[i] = finiteNumber(context, arguments, i);
    if (!values[i]) return refuse("test.wheel", "x, y, dx and dy must be finite numbers");
  }
  pv::Event event = pv::Event::wheel({*values[0], *values[1]}, *values[2], *values[3]);
  event.timestamp = nowSeconds();
  test.root.events().dispatch(event);
  return nlohmann::json(true);
}

// At most this many points an area of test.pixels (three numbers each).
constexpr double kMaxAreaPoints = 1 << 20;

// The area (x, y, w, h) in whole points inside the root, or none.
std::optional<pv::Rect> area(const OffscreenRoot& root, JSContextRef context, Args arguments) {
  int v[4] = {0, 0, 1, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    std::optional<int> n = wholeNumber(context, arguments, i);
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  const pv::Size size = root.contentSize();
  if (v[0] < 0 || v[1] < 0 || v[2] < 1 || v[3] < 1 || v[0] + v[2] > size.width || v[1] + v[3] > size.height ||
      static_cast<double>(v[2]) * v[3] > kMaxAreaPoints)
    return std::nullopt;
  return pv::Rect(v[0], v[1], v[2], v[3]);
}

// The composed pixel under a root point (points × ratio); the point must be inside the image.
pv::Image::Pixel pixelAt(const pv::Image& image, double ratio, double x, double y) {
  const int px = std::clamp(static_cast<int>(std::floor(x * ratio)), 0, image.width() - 1);
  const int py = std::clamp(static_cast<int>(std::floor(y * ratio)), 0, image.height() - 1);
  return image.pixel(px, py);
}

// test.pixels(x, y, w, h): flat r, g, b numbers row by row, one pixel per point of the area (the
// pixel at the point times the ratio), composed now.
NativeResult pixels(RunnerTest& test, JSContextRef context, Args arguments) {
  std::optional<pv::Rect> rect = area(test.root, context, arguments);
  if (!rect) return refuse("test.pixels", "x, y, w and h must be whole numbers of an area inside the root, of at most 1,048,576 points");
  const pv::Image& image = test.root.compose();
  const double ratio = test.root.pixelRatio();
  std::vector<JSValueRef> values;
  values.reserve(static_cast<std::size_t>(rect->width * rect->height * 3));
  for (int y = static_cast<int>(rect->y); y < rect->maxY(); ++y) {
    for (int x = static_cast<int>(rect->x); x < rect->maxX(); ++x) {
      const pv::Image::Pixel p = pixelAt(image, ratio, x, y);
      for (std::uint8_t channel : {p.r, p.g, p.b}) values.push_back(JSValueMakeNumber(context, channel));
    }
  }
  return JSObjectMakeArray(context, values.size(), values.data(), nullptr);
}

// test.pixel(x, y): [r, g, b, a] of the pixel at the root point times the ratio, composed now
// (a is 255 over the white background); [0, 0, 0, 0] outside the root.
NativeResult pixel(RunnerTest& test, JSContextRef context, Args arguments) {
  std::optional<double> x = finiteNumber(context, arguments, 0);
  std::optional<double> y = finiteNumber(context, arguments, 1);
  if (!x || !y) return refuse("test.pixel", "x and y must be finite numbers");
  const pv::Size size = test.root.contentSize();
  if (*x < 0 || *y < 0 || *x >= size.width || *y >= size.height) return nlohmann::json::array({0, 0, 0, 0});
  const pv::Image::Pixel p = pixelAt(test.root.compose(), test.root.pixelRatio(), *x, *y);
  return nlohmann::json::array({p.r, p.g, p.b, p.a});
}

// The scancode whose W3C code name is `name`, as the window names the keys it reports.
std::optional<int> scancodeNamed(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
    if (pv::keyNameForScancode(scancode) == name) return scancode;
  return std::nullopt;
}

// "shift", "ctrl", "alt" and "meta" joined by "+" as modifier bits; "" is none.
std::optional<unsigned> modifiersNamed(const std::string& spec) {
  unsigned bits = 0;
  std::size_t start = 0;
  while (start < spec.size()) {
    const std::size_t end = std::min(spec.find('+', start), spec.size());
    const std::string part = spec.substr(start, end - start);
    if (part == "shift") bits |= pv::kModifierShift;
    else if (part == "ctrl") bits |= pv::kModifierControl;
    else if (part == "alt") bits |= pv::kModifierAlt;
    else if (part == "meta") bits |= pv::kModifierMeta;
    else return std::nullopt;
    if (end == spec.size()) break;
    start = end + 1;
    if (start == spec.size()) return std::nullopt;  // a trailing "+"
  }
  return bits;
}

// The argument as text when it is a string.
std::optional<std::string> stringArgument(JSContextRef context, Args arguments, std::size_t i) {
  if (i >= arguments.size() || !JSValueIsString(context, arguments[i])) return std::nullopt;
  return toText(context, arguments[i]);
}

std::size_t characterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// Key and text events go to the key view as the window sends them: stamped now, modifiers set.
void dispatchToKeyView(RunnerTest& test, pv::Event event, unsigned modifiers) {
  event.modifiers = modifiers;
  event.timestamp = nowSeconds();
  test.root.events().dispatch(event);
}

// test.key(code[, modifiers]): the key pressed and released with the modifiers held.
NativeResult key(RunnerTest& test, JSContextRef context, Args arguments) {
  const std::optional<std::string> code = stringArgument(context, arguments, 0);
  const std::optional<int> scancode = code ? scancodeNamed(*code) : std::nullopt;
  if (!scancode) return refuse("test.key", "the code must be a key's W3C code name, such as \"KeyA\" or \"ArrowLeft\"");
  std::optional<unsigned> modifiers = 0u;
  if (arguments.size() > 1 && !JSValueIsUndefined(context, arguments[1])) {
    const std::optional<std::string> spec = stringArgument(context, arguments, 1);
    modifiers = spec ? modifiersNamed(*spec) : std::nullopt;
    if (!modifiers)
      return refuse("test.key", "the modifiers must be \"shift\", \"ctrl\", \"alt\" or \"meta\" joined by \"+\"");
  }
  dispatchToKeyView(test, pv::Event::key(pv::EventType::KeyDown, *scancode, *code), *modifiers);
  dispatchToKeyView(test, pv::Event::key(pv::EventType::KeyUp, *scancode, *code), *modifiers);
  return nlohmann::json(true);
}

// test.text(text): one TextInput event, as the input method commits text.
NativeResult textInput(RunnerTest& test, JSContextRef context, Args arguments) {
  const std::optional<std::string> text = stringArgument(context, arguments, 0);
  if (!text || text->empty()) return refuse("test.text", "the text must be a non-empty string");
  dispatchToKeyView(test, pv::Event::textInput(*text), 0);
  return nlohmann::json(true);
}

// test.compose(text[, cursor]): one TextEditing event; the cursor counts characters and is the
// end by default. An empty text ends the composition.
NativeResult compose(RunnerTest& test, JSContextRef context, Args arguments) {
  const std::optional<std::string> text = stringArgument(context, arguments, 0);
  if (!text) return refuse("test.compose", "the text must be a string");
  const std::size_t length = characterCount(*text);
  std::optional<int> cursor = static_cast<int>(length);
  if (arguments.size() > 1 && !JSValueIsUndefined(context, arguments[1])) {
    cursor = wholeNumber(context, arguments, 1);
    if (!cursor || *cursor < 0 || static_cast<std::size_t>(*cursor) > length)
      return refuse("test.compose", "the cursor must be a whole number of characters from 0 to the text's length");
  }
  dispatchToKeyView(test, pv::Event::textEditing(*text, *cursor), 0);
  return nlohmann::json(true);
}

// test.render2d(frames): the shown 2D view draws `frames` frames (1 when below 1, at most 1,000),
// its clock 16 ms further before each, then the root is composed. The frames drawn; 0, nothing
// composed, while no 2D view is shown. A frame that closes the 2D scene is the last.
NativeResult render2d(RunnerTest& test, JSContextRef context, Args arguments) {
  constexpr int kMaxFrames = 1000;
  constexpr double kFrameMs = 16;
  int frames = 1;
  if (!arguments.empty() && !JSValueIsUndefined(context, arguments[0])) {
    const double value = JSValueIsNumber(context, arguments[0]) ? JSValueToNumber(context, arguments[0], nullptr) : NAN;
    if (std::isnan(value)) return refuse("test.render2d", "frames must be a number");
    frames = value < 1 ? 1 : value > kMaxFrames ? kMaxFrames : static_cast<int>(value);
  }
  Rezazad2OView* view = test.root.view2d();
  if (view == nullptr || view->superview() == nullptr || view->isHidden()) return nlohmann::json(0);
  // A frame may close the scene: the host then drops the view (which sees its own frame to the
  // end), and the frames end.
  const std::weak_ptr<pv::View> shown = view->weak_from_this();
  int drawn = 0;
  for (int i = 0; i < frames && !shown.expired() && view->superview() != nullptr; ++i) {
    test.clock2dMs += kFrameMs;
    if (view->drawFrame(test.clock2dMs)) ++drawn;
  }
  test.root.compose();
  return nlohmann::json(drawn);
}

// test.render3d(frames): the shown 3D view runs its frame steps `frames` times (1 when below 1, at
// most 1,000), its frame time exactly 16 ms further before each, counted from the media clock at
// the view's making; a refused beginFrame is asked again up to 200 times, 8 ms apart. Once the
// last read-back has landed the root is composed. The frames run (paused ones do not run); 0,
// nothing composed, while no 3D view is shown.
NativeResult render3d(RunnerTest& test, JSContextRef context, Args arguments) {
  constexpr int kMaxFrames = 1000;
  constexpr int64_t kFrameMs = 16;
  constexpr int kBeginAttempts = 200;
  constexpr unsigned kBeginRetryMs = 8;
  int frames = 1;
  if (!arguments.empty() && !JSValueIsUndefined(context, arguments[0])) {
    const double value = JSValueIsNumber(context, arguments[0]) ? JSValueToNumber(context, arguments[0], nullptr) : NAN;
    if (std::isnan(value)) return refuse("test.render3d", "frames must be a number");
    frames = value < 1 ? 1 : value > kMaxFrames ? kMaxFrames : static_cast<int>(value);
  }
  ZoduvorIZOdar* view = test.root.view3d();
  if (view == nullptr || view->superview() == nullptr || view->isHidden()) return nlohmann::json(0);
  if (test.clock3dView.lock().get() != view) {
    test.clock3dView = view->shared_from_this();
    test.clock3dMs = view->madeAtMs();
  }
  // A frame's scripts may close the scene: the view then leaves and no further frame runs.
  const std::shared_ptr<pv::View> held = view->shared_from_this();
  int ran = 0;
  for (int i = 0; i < frames && view->superview() != nullptr; ++i) {
    test.clock3dMs += kFrameMs;
    if (view->drawFrame(test.clock3dMs, kBeginAttempts, kBeginRetryMs) != ZoduvorIZOdar::FrameResult::Paused) ++ran;
  }
  // The read-backs land once the engine has run the frames' commands.
  if (view->pendingReadBacks() > 0) creator3d::finishPendingWork();
  test.root.compose();
  return nlohmann::json(ran);
}

// test.resize(width, height[, ratio]): the root's size in points and pixels per point (the ratio
// kept when absent), applied as a window resize: store size, layout pass, 2D drawable size.
NativeResult resize(RunnerTest& test, JSContextRef context, Args arguments) {
  std::optional<int> width = wholeNumber(context, arguments, 0);
  std::optional<int> height = wholeNumber(context, arguments, 1);
  double ratio = test.root.pixelRatio();
  if (arguments.size() > 2 && !JSValueIsUndefined(context, arguments[2])) {
    std::optional<double> given = finiteNumber(context, arguments, 2);
    ratio = given ? *given : NAN;
  }
  if (!width || !height || !test.root.resize(pv::Size{static_cast<double>(*width), static_cast<double>(*height)}, ratio))
    return refuse("test.resize", "width and height must be whole numbers of points from 1 to 4096 and the ratio a "
                                 "number above 0 and at most 4, at most 8192 pixels a side");
  return nlohmann::json(true);
}

// A whole number from 0 to 4294967295.
std::optional<uint32_t> uint32Number(JSContextRef context, Args arguments, std::size_t i) {
  if (i >= arguments.size() || !JSValueIsNumber(context, arguments[i])) return std::nullopt;
  const double value = JSValueToNumber(context, arguments[i], nullptr);
  if (!(value >= 0) || value > UINT32_MAX || value != std::trunc(value)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// test.arLog(): every call on the "test" AR controllers so far, in order.
NativeResult arLog(RunnerTest& test, JSContextRef, Args) { return test.arFake.log(); }

// test.arSetLaunch(text): later launches answer, on a later turn, launched for "launched" (the
// default) and failed(text) for any other text.
NativeResult arSetLaunch(RunnerTest& test, JSContextRef context, Args arguments) {
  const std::optional<std::string> text = stringArgument(context, arguments, 0);
  if (!text) return refuse("test.arSetLaunch", "the text must be a string");
  test.arFake.setLaunch(*text);
  return nlohmann::json(true);
}

// test.arSetMaterial(value): what later getSceneMaterial calls hear from the controllers: a
// material instance id, or null for none (the default).
NativeResult arSetMaterial(RunnerTest& test, JSContextRef context, Args arguments) {
  if (!arguments.empty() && JSValueIsNull(context, arguments[0])) {
    test.arFake.setMaterial(std::nullopt);
    return nlohmann::json(true);
  }
  std::optional<uint32_t> value = uint32Number(context, arguments, 0);
  if (!value) return refuse("test.arSetMaterial", "the value must be a whole number from 0 to 4294967295, or null");
  test.arFake.setMaterial(*value);
  return nlohmann::json(true);
}

// test.arStatus(n, number, flag): controller n (from 1) calls its status function with the
// number and the flag; false when there is no controller n.
NativeResult arStatus(RunnerTest& test, JSContextRef context, Args arguments) {
  std::optional<uint32_t> n = uint32Number(context, arguments, 0);
  std::optional<uint32_t> value = uint32Number(context, arguments, 1);
  if (!n || !value || arguments.size() < 3 || !JSValueIsBoolean(context, arguments[2]))
    return refuse("test.arStatus", "n and the number must be whole numbers from 0 to 4294967295 and the flag a boolean");
  return nlohmann::json(test.arFake.status(*n, *value, JSValueToBoolean(context, arguments[2])));
}

NativeResult clickFirstButton(RunnerTest& test, JSContextRef, Args) {
  return nlohmann::json(test.engine.creatorUI().debugClickFirstButton());
}

NativeResult scrollFirst(RunnerTest& test, JSContextRef context, Args arguments) {
  // Any finite offset: the scroll view keeps it inside the content.
  const double y = arguments.empty() || !JSValueIsNumber(context, arguments[0])
                       ? NAN
                       : JSValueToNumber(context, arguments[0], nullptr);
  if (!std::isfinite(y)) return refuse("test.scrollFirst", "y must be a finite number");
  std::optional<double> offset = test.engine.creatorUI().debugScrollFirst(y);
  return offset ? NativeResult(nlohmann::json(*offset)) : NativeResult();
}

NativeResult typeFirstInput(RunnerTest& test, JSContextRef context, Args arguments) {
  const std::string text = arguments.empty() ? "" : toText(context, arguments[0]);
  std::optional<std::string> value = test.engine.creatorUI().debugTypeFirstInput(text);
  return value ? NativeResult(nlohmann::json(*value)) : NativeResult();
}

// test.missingLibrary(group): makes the lazily loaded group "gl" (GL and EGL), "filament", "soup"
// or "gst" load a library that does not exist, as on a machine without it; true, or false (with
// a line) for another name or a group already loaded.
NativeResult missingLibrary(RunnerTest&, JSContextRef context, Args arguments) {
  static constexpr char kMissing[] = "libvantrel-test-missing.so\0";
  const std::pair<const char*, LazyLibrary*> groups[] = {{"gl", &vantrel_lazy_gl_group},
                                                         {"filament", &vantrel_lazy_filament_group},
                                                         {"soup", &vantrel_lazy_soup_group},
                                                         {"gst", &vantrel_lazy_gst_group}};
  const std::string name = arguments.empty() ? "" : toText(context, arguments[0]);
  for (const auto& [group, library] : groups) {
    if (name != group) continue;
    if (vantrel_lazy_test_rename(*library, kMissing)) return nlohmann::json(true);
    return refuse("test.missingLibrary", "the group " + name + " is loaded already");
  }
  return refuse("test.missingLibrary", "no lazily loaded group " + name);
}

// test.openFilesLimited(flag): with true, no file or socket can be opened any more (the limit of
// open files drops to the lowest free descriptor), until test.openFilesLimited(false) puts the
// earlier limit back; true when done, false (with a line) when there is nothing to do.
NativeResult openFilesLimited(RunnerTest&, JSContextRef context, Args arguments) {
  static std::optional<rlimit> earlier;
  const bool limit = !arguments.empty() && JSValueToBoolean(context, arguments[0]);
  if (!limit) {
    if (!earlier) return refuse("test.openFilesLimited", "the limit was not lowered");
    setrlimit(RLIMIT_NOFILE, &*earlier);
    earlier.reset();
    return nlohmann::json(true);
  }
  if (earlier) return refuse("test.openFilesLimited", "the limit is lowered already");
  rlimit now{};
  if (getrlimit(RLIMIT_NOFILE, &now) != 0) return refuse("test.openFilesLimited", std::strerror(errno));
  rlim_t lowestFree = 0;
  while (lowestFree < now.rlim_cur && fcntl(static_cast<int>(lowestFree), F_GETFD) != -1) ++lowestFree;
  rlimit lowered = now;
  lowered.rlim_cur = lowestFree;
  if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) return refuse("test.openFilesLimited", std::strerror(errno));
  earlier = now;
  return nlohmann::json(true);
}

struct TestFunction {
  const char* name;
  Body body;
};

// The runner's whole test interface.
constexpr TestFunction kTestFunctions[] = {
    {"test.exit", exitRun},
    {"test.mouse", mouse},
    {"test.wheel", wheel},
    {"test.key", key},
    {"test.text", textInput},
    {"test.compose", compose},
    {"test.pixels", pixels},
    {"test.pixel", pixel},
    {"test.render2d", render2d},
    {"test.render3d", render3d},
    {"test.resize", resize},
    {"test.arLog", arLog},
    {"test.arSetLaunch", arSetLaunch},
    {"test.arSetMaterial", arSetMaterial},
    {"test.arStatus", arStatus},
    {"test.clickFirstButton", clickFirstButton},
    {"test.scrollFirst", scrollFirst},
    {"test.typeFirstInput", typeFirstInput},
    {"test.missingLibrary", missingLibrary},
    {"test.openFilesLimited", openFilesLimited},
    {"test.swatches", [](RunnerTest& t, JSContextRef, Args) { return NativeResult(t.swatches.counts()); }},
    {"test.headless3d", [](RunnerTest& t, JSContextRef c, Args a) { return runner3d::headless3d(t.engine, c, a); }},
    {"test.viewport3d", [](RunnerTest& t, JSContextRef c, Args a) { return runner3d::viewport3d(t.engine, c, a); }},
    {"test.frame3d", [](RunnerTest& t, JSContextRef c, Args a) { return runner3d::frame3d(t.engine, c, a); }},
    {"test.renderFrame3d", [](RunnerTest& t, JSContextRef c, Args a) { return runner3d::renderFrame3d(t.engine, c, a); }},
    {"test.readPixels3d", [](RunnerTest& t, JSContextRef c, Args a) { return runner3d::readPixels3d(t.engine, c, a); }},
    {"test.particleState", [](RunnerTest&, JSContextRef c, Args a) { return runner3d::particleState(c, a); }},
    // The 3D layer's count of changes to what a render draws.
    {"test.frameChanges3d", [](RunnerTest&, JSContextRef, Args) { return NativeResult(nlohmann::json(creator3d::frameChangeCount())); }},
    {"test.engineHeld3d", [](RunnerTest&, JSContextRef, Args) { return runner3d::engineHeld3d(); }},
};

}  // namespace

void registerRunnerTestFunctions(RunnerTest& test) {
  test.engine.registerARController(RunnerARFake::kFactoryName, test.arFake.factory());
  test.swatches.registerWith(test.engine);
  for (const TestFunction& function : kTestFunctions) {
    test.engine.registerCallback(function.name, [&test, body = function.body](JSContextRef context, Args arguments) {
      return body(test, context, arguments);
    });
  }
}

}  // namespace vantrel
