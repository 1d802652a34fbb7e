#pragma once
// Input events as views receive them. Points are in the window's content area, in points,
// with the origin at the top left.

#include "platform/view/geometry.h"

#include <cstdint>
#include <string>

namespace platform::view {

enum Modifier : unsigned {
  kModifierShift = 1,
  kModifierControl = 2,
  kModifierAlt = 4,
  kModifierMeta = 8,
  kModifierCapsLock = 16,
};

enum class MouseButton { Left, Right, Middle };

enum class EventType {
  MouseDown, MouseDragged, MouseUp, MouseMoved, Wheel,
  KeyDown, KeyUp, TextInput,
  TextEditing,  // the input method's composition changed (not yet text)
};

struct Event {
  EventType type = EventType::MouseMoved;
  Point location;  // window content points (mouse and wheel events)
  MouseButton button = MouseButton::Left;
  int clickCount = 1;
  // Wheel: points to move the visible area by; positive looks further right / further down
  // (the wheel turned towards the user).
  double wheelDeltaX = 0;
  double wheelDeltaY = 0;
  int scancode = 0;        // SDL scancode of key events
  std::string keyName;     // W3C key code name of key events ("KeyA", "ArrowLeft", …), or ""
  bool isRepeat = false;
  std::string text;        // UTF-8 text of TextInput events; the composition of TextEditing events
  int editingCursor = 0;   // TextEditing: the caret inside the composition, in characters
  unsigned modifiers = 0;  // bits of Modifier
  double timestamp = 0;    // seconds

  bool isMouse() const {
    return type == EventType::MouseDown || type == EventType::MouseDragged || type == EventType::MouseUp ||
           type == EventType::MouseMoved;
  }
  bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }
  // Key and text events go to the key view.
  bool isForKeyView() const {
    return isKey() || type == EventType::TextInput || type == EventType::TextEditing;
  }

  static Event mouse(EventType type, Point location, MouseButton button = MouseButton::Left) {
    Event e;
    e.type = type;
    e.location = location;
    e.button = button;
    return e;
  }
  static Event wheel(Point location, double dx, double dy) {
    Event e;
    e.type = EventType::Wheel;
    e.location = location;
    e.wheelDeltaX = dx;
    e.wheelDeltaY = dy;
    return e;
  }
  static Event key(EventType type, int scancode, std::string name) {
    Event e;
    e.type = type;
    e.scancode = scancode;
    e.keyName = std::move(name);
    return e;
  }
  static Event textInput(std::string utf8) {
    Event e;
    e.type = EventType::TextInput;
    e.text = std::move(utf8);
    return e;
  }
  // An empty text ends the composition.
  static Event textEditing(std::string utf8, int cursor) {
    Event e;
    e.type = EventType::TextEditing;
    e.text = std::move(utf8);
    e.editingCursor = cursor;
    return e;
  }
};

// Bits for monitors.
enum EventMask : unsigned {
  kMaskMouseDown = 1 << 0,
  kMaskMouseDragged = 1 << 1,
  kMaskMouseUp = 1 << 2,
  kMaskMouseMoved = 1 << 3,
  kMaskWheel = 1 << 4,
  kMaskKeyDown = 1 << 5,
  kMaskKeyUp = 1 << 6,
  kMaskTextInput = 1 << 7,
  kMaskTextEditing = 1 << 8,
  kMaskAll = 0x1ff,
};
unsigned maskOf(EventType type);

// The W3C UI Events code name of an SDL scancode ("KeyA", "Digit1", "ShiftLeft", …), or "".
std::string keyNameForScancode(int scancode);

}  // namespace platform::view
