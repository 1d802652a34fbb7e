/*
 * Handles presses on the widget host and its teardown for one world. hitTest lets presses fall
 * through the host when it has no backdrop. mouseDown marks a press on the backdrop, and mouseUp
 * turns a marked press that ends outside every shown subview into a call of the outside-tap
 * listeners. releaseAll hides each widget whose script object lives in the given world, forgets
 * its tree and erases its store entries.
 */
#include "ui/screen/widget_host.h"

#include "engine/script_helpers.h"
#include "engine/script_world.h"
#include "ui/creator_ui_store.h"
#include "ui/screen/ui_screen.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vantrel {

platform::view::View* WidgetHost::hitTest(platform::view::Point point) {
  platform::view::View* hit = View::hitTest(point);
  // Only a hit on the host itself is dropped; hits on its subviews stay whatever interceptsTaps
  // says.
  return hit == this && !interceptsTaps ? nullptr : hit;
}

void WidgetHost::mouseDown(const platform::view::Event&) {
  // A press that comes while the release left over from opening is still pending does not count as
  // a backdrop press.
  if (!bornMidPress) pressedInBackdrop = true;
}

void WidgetHost::mouseUp(const platform::view::Event& event) {
  // The first release after a mid-press opening clears both flags and calls no listener.
  if (bornMidPress) {
    bornMidPress = false;
    pressedInBackdrop = false;
    return;
  }
  const bool wasPressed = pressedInBackdrop;
  pressedInBackdrop = false;
  if (!wasPressed || !otl) return;
  const platform::view::Point point = convertFromWindow(event.location);
  // A release over any visible subview counts as inside the widget; hidden subviews do not shield
  // the backdrop.
  for (const auto& subview : subviews())
    if (!subview->isHidden() && subview->frame().contains(point)) return;
  JSContextRef context = otl.context();
  if (isWorldReleased(context)) return;
  // A listener may close the widget and release this host's listeners.
  const ProtectedValue listeners = otl;
  call_list(context, listeners.value(), {});
}

void WidgetHost::releaseAll(CreatorUIStore& store, JSContextRef context) {
  // The shown widgets are collected first because the loop below erases from the same map.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<UIScreen>>> shown;
  for (const auto& [key, screen] : store.widgetScreensById)
    if (screen && screen->nodeJS.isIn(context)) shown.emplace_back(key, screen);
  for (const auto& [key, screen] : shown) {
    std::shared_ptr<WidgetHost> host;
    if (auto entry = store.widgetHosts.find(key); entry != store.widgetHosts.end()) host = entry->second;
    if (host) {
      // The listeners are dropped before the close hook, so the host no longer holds anything of
      // the released world.
      host->otl.reset();
      if (store.onWidgetClose) {
        store.onWidgetClose(host);
      } else {
        host->removeFromSuperview();
      }
    }
    screen->removeSelf();
    // The close hook may have shown another widget under the freed handle: its entries stay.
    if (auto entry = store.widgetScreensById.find(key); entry != store.widgetScreensById.end() && entry->second == screen) {
      store.widgetScreensById.erase(entry);
      CreatorUIStore::widgetOverlayColors().erase(key);
    }
    // The host entry goes only if it is still the host found above.
    if (auto entry = store.widgetHosts.find(key); entry != store.widgetHosts.end() && entry->second == host)
      store.widgetHosts.erase(entry);
  }
}

}  // namespace vantrel
