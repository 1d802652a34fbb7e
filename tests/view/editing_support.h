/*
 * Test helpers that build a 400 by 300 root view and turn keyboard and mouse gestures into
 * dispatched events. Tests derive from Desk, add their views under its root and drive them only
 * through these helpers, so every event takes the dispatcher's normal route.
 */
#pragma once
// A root with a dispatcher and helpers that send what a user's keyboard and mouse send.

#include "platform/view/event_dispatcher.h"
#include "platform/view/text_clipboard.h"
#include "platform/view/text_field.h"
#include "platform/view/text_view.h"

#include <memory>
#include <string>
#include <vector>

namespace viewtest {

using namespace platform::view;

// Finds each modifier name as a substring, so "ctrl+shift" sets two bits whatever their order;
// unknown words are ignored and an empty spec gives 0.
inline unsigned modifiersOf(const std::string& spec) {
  unsigned m = 0;
  if (spec.find("shift") != std::string::npos) m |= kModifierShift;
  if (spec.find("ctrl") != std::string::npos) m |= kModifierControl;
  if (spec.find("alt") != std::string::npos) m |= kModifierAlt;
  return m;
}

struct Desk {
  std::shared_ptr<View> root = View::make(Rect(0, 0, 400, 300));
  // Must stay declared after root, since members initialize in declaration order and the
  // dispatcher is built from root.
  EventDispatcher dispatcher{root};

  // Sends a key-down and then a copied key-up with the same modifiers; the code is 0, so a view
  // sees only the key name.
  void key(const std::string& code, const std::string& modifiers = "") {
    Event down = Event::key(EventType::KeyDown, 0, code);
    down.modifiers = modifiersOf(modifiers);
    dispatcher.dispatch(down);
    Event up = down;
    up.type = EventType::KeyUp;
    dispatcher.dispatch(up);
  }
  void type(const std::string& text) { dispatcher.dispatch(Event::textInput(text)); }
  void compose(const std::string& text, int cursor) { dispatcher.dispatch(Event::textEditing(text, cursor)); }
  // Sends only the press; a later drag or release completes the gesture.
  void press(Point p, int clicks = 1, const std::string& modifiers = "") {
    Event down = Event::mouse(EventType::MouseDown, p);
    down.clickCount = clicks;
    down.modifiers = modifiersOf(modifiers);
    dispatcher.dispatch(down);
  }
  void drag(Point p) { dispatcher.dispatch(Event::mouse(EventType::MouseDragged, p)); }
  void release(Point p) { dispatcher.dispatch(Event::mouse(EventType::MouseUp, p)); }
  // The release carries no click count or modifiers, only the press does.
  void click(Point p, int clicks = 1, const std::string& modifiers = "") {
    press(p, clicks, modifiers);
    release(p);
  }
};

inline TextStyle blackText(double size = 14) {
  TextStyle style;
  style.size = size;
  style.color = Color::black();
  return style;
}

}  // namespace viewtest
