// Key state as scripts see it through _creatorUtils.inputKey.

#include "services/keys/key_codes.h"
#include "services/keys/keyboard_state.h"
#include "utils_world.h"

#include <SDL_scancode.h>

#include <set>

namespace vantrel::testing {
namespace {

// Checks that _creatorUtils.inputKey reads the process-wide KeyboardState, which both window key
// events and debugSet write, and that names are matched exactly against a fixed set. kAllNames
// lists every supported name; the static_assert against kKeyNameCount stops the build if the
// engine's count and this list drift apart. The fixture clears the shared state before and after
// each test because it outlives the world. pressed wraps one inputKey call and returns its result
// as text.
const char* const kAllNames[] = {
    "KeyA", "KeyS", "KeyD", "KeyF", "KeyH", "KeyG", "KeyZ", "KeyX", "KeyC", "KeyV", "KeyB",
    "KeyQ", "KeyW", "KeyE", "KeyR", "KeyY", "KeyT", "KeyO", "KeyU", "KeyI", "KeyP", "KeyL",
    "KeyJ", "KeyK", "KeyN", "KeyM", "Digit1", "Digit2", "Digit3", "Digit4", "Digit6", "Digit5",
    "Digit9", "Digit7", "Digit8", "Digit0", "Equal", "Minus", "BracketRight", "BracketLeft", "Quote",
    "Semicolon", "Backslash", "Comma", "Slash", "Period", "Backquote", "Tab", "Space", "Enter",
    "Backspace", "Escape", "ArrowLeft", "ArrowRight", "ArrowDown", "ArrowUp", "ShiftLeft",
    "ShiftRight", "ControlLeft", "OptionLeft", "MetaLeft", "CapsLock",
};

class Keys : public UtilsWorld {
 protected:
  void SetUp() override {
    UtilsWorld::SetUp();
    KeyboardState::shared().clear();
  }
  void TearDown() override {
    KeyboardState::shared().clear();
    UtilsWorld::TearDown();
  }
  std::string pressed(const std::string& argument) { return text("_creatorUtils.inputKey(" + argument + ")"); }
};

TEST_F(Keys, EveryNameHasItsOwnKeyAndOnlyThatKeyAnswers) {
  static_assert(std::size(kAllNames) == kKeyNameCount);
  std::set<uint16_t> codes;
  for (const char* name : kAllNames) {
    const std::optional<uint16_t> code = scancodeForKeyName(name);
    ASSERT_TRUE(code) << name;
    codes.insert(*code);
  }
  // The set being as large as the list shows that no two names share a scancode.
  EXPECT_EQ(codes.size(), std::size(kAllNames));

  std::string list;
  for (const char* name : kAllNames) list += std::string(list.empty() ? "" : ",") + "'" + name + "'";
  eval("var names = [" + list + "];");
  for (const char* name : kAllNames) {
    KeyboardState::shared().debugSet(name, true);
    // With exactly one key held, filtering all names must leave only that name, so no other name
    // answers for its state.
    EXPECT_EQ(text("names.filter(function (k) { return _creatorUtils.inputKey(k); }).join()"), name);
    KeyboardState::shared().debugSet(name, false);
    EXPECT_EQ(pressed(std::string("'") + name + "'"), "false") << name;
  }
}

TEST_F(Keys, KeyDownAndUpFromTheWindowsEventsMoveTheState) {
  platform::view::EventDispatcher events(nullptr);
  // Installing the monitor makes the shared state follow this dispatcher's key events. The
  // dispatcher is built with no window.
  KeyboardState::shared().installMonitor(events);
  using platform::view::Event;
  using platform::view::EventType;

  events.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_A, "KeyA"));
  EXPECT_EQ(pressed("'KeyA'"), "true");
  // A repeated KeyDown does not count twice: one KeyUp releases the key.
  events.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_A, "KeyA"));  // repeat
  events.dispatch(Event::key(EventType::KeyUp, SDL_SCANCODE_A, "KeyA"));
  EXPECT_EQ(pressed("'KeyA'"), "false");

  // Modifier keys are keys like any other while they are held.
  events.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_LSHIFT, "ShiftLeft"));
  events.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_LALT, "AltLeft"));
  EXPECT_EQ(pressed("'ShiftLeft'"), "true");
  // Left Alt answers to OptionLeft; AltLeft is not a name inputKey knows.
  EXPECT_EQ(pressed("'OptionLeft'"), "true");
  EXPECT_EQ(pressed("'AltLeft'"), "false");
  events.dispatch(Event::key(EventType::KeyUp, SDL_SCANCODE_LSHIFT, "ShiftLeft"));
  EXPECT_EQ(pressed("'ShiftLeft'"), "false");

  // Keys without a name are held too, but no name reaches them.
  events.dispatch(Event::key(EventType::KeyDown, SDL_SCANCODE_RCTRL, "ControlRight"));
  // Right Control is held but no name reaches it, and ControlLeft stays false because the two
  // sides are separate keys.
  EXPECT_EQ(pressed("'ControlRight'"), "false");
  EXPECT_EQ(pressed("'ControlLeft'"), "false");

  // Hostile scancodes are ignored.
  events.dispatch(Event::key(EventType::KeyDown, -4, ""));
  // The test only requires that these out-of-range codes are dropped and the dispatch returns.
  events.dispatch(Event::key(EventType::KeyDown, 1 << 20, ""));
}

TEST_F(Keys, NamesCompareExactlyAndOthersNeverMatch) {
  KeyboardState::shared().debugSet("KeyA", true);
  KeyboardState::shared().debugSet("ArrowUp", true);
  KeyboardState::shared().debugSet("ControlLeft", true);
  struct Case {
    const char* argument;
    const char* expected;
  };
  // Only the exact, case-sensitive spelling of a listed name answers true. The argument is
  // converted to a string first, so an object with toString and a one-element array match, while a
  // Symbol, which has no string conversion, gives false.
  const Case cases[] = {
      {"'KeyA'", "true"},
      {"'keya'", "false"},
      {"'KEYA'", "false"},
      {"'KeyA '", "false"},
      {"'a'", "false"},
      {"'ArrowUp'", "true"},
      {"'arrowup'", "false"},
      {"'ControlRight'", "false"},
      {"'AltLeft'", "false"},
      {"'MetaRight'", "false"},
      {"'F1'", "false"},
      {"'Numpad1'", "false"},
      {"'Delete'", "false"},
      {"'Home'", "false"},
      {"'PageUp'", "false"},
      {"''", "false"},
      {"", "false"},  // the missing argument converts to "undefined"
      {"{ toString: function () { return 'KeyA'; } }", "true"},
      {"['KeyA']", "true"},
      {"Symbol('KeyA')", "false"},  // no string conversion
  };
  catchExceptions();
  for (const Case& c : cases) EXPECT_EQ(pressed(c.argument), c.expected) << c.argument;
  // A toString that throws also gives false.
  EXPECT_EQ(pressed("{ toString: function () { throw new Error('no'); } }"), "false");
  EXPECT_TRUE(exceptions.empty());  // a value without a text is no error of the script

  // debugSet of unknown names changes nothing.
  KeyboardState::shared().debugSet("keya", false);
  // Unknown names passed to debugSet do not release KeyA through its lowercase spelling, nor do
  // they press anything.
  KeyboardState::shared().debugSet("F1", true);
  EXPECT_EQ(pressed("'KeyA'"), "true");
  EXPECT_EQ(pressed("'F1'"), "false");
}

TEST_F(Keys, KeysSurviveWorldSwaps) {
  engine->run("var booted = true;");
  KeyboardState::shared().debugSet("Space", true);
  eval(openProjectCall("var project = true;"));
  pump();
  // typeof project being boolean confirms that evaluation now runs in the project's world.
  EXPECT_EQ(text("typeof project"), "boolean");
  // Because KeyboardState is process-wide, a key held before the project opened still reads as
  // pressed from the new world.
  EXPECT_EQ(pressed("'Space'"), "true");
}

}  // namespace
}  // namespace vantrel::testing
