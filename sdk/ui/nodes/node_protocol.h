#pragma once
// The face of every view that stands for a UI node: its layout node handle, whether it belongs
// to a live screen, its style transform, its layout listeners, frame application, measuring
// and a per-class update hook.

#include "engine/protected_value.h"
#include "platform/view/geometry.h"
#include "platform/view/view.h"

#include "ui_core.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class UIScreen;

class NodeProtocol {
 public:
  virtual ~NodeProtocol() = default;

  virtual platform::view::View& view() = 0;
  std::shared_ptr<platform::view::View> viewPtr() { return view().shared_from_this(); }
  // The view that holds the views of the node's children: its own unless the class keeps them
  // elsewhere (a scroll view's document).
  virtual platform::view::View& childHolder() { return view(); }
  virtual CUINodeRef nodePtr() const = 0;
  virtual bool show() const = 0;
  virtual void setShow(bool show) = 0;
  virtual const std::optional<platform::view::AffineTransform>& matrix() const = 0;
  virtual void setMatrix(std::optional<platform::view::AffineTransform> matrix) = 0;
  // The "ll" listeners; empty when the node has none.
  virtual const ProtectedValue& onLayout() const = 0;

  // Copies the node's new layout result, if any, to the view.
  virtual void applyFrame();
  // Called by applyFrame after a new layout reached the view, before its layout listeners run
  // (they may remove the node): the node's layout results may be read here.
  virtual void didApplyLayout() {}
  // The measured size packed as the width's float bits (high half) and the height's (low half).
  // Modes: 0 undefined, 1 exactly, 2 at most. The default answers the proposed size, with 0 for
  // an undefined side.
  virtual std::int64_t measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode);
  virtual void updateNode(JSContextRef context, const std::string& key, JSValueRef value);

  // Called once the node is registered in its screen and styled, before its children are built.
  virtual void didBuild(UIScreen& screen) { (void)screen; }
  // Called when the node is forgotten, before its layout node is freed.
  virtual void nodeWillBeForgotten() {}
};

// The node's padding plus border after a layout pass, where its content lies inside; values no
// view can use count as 0.
platform::view::EdgeInsets layoutContentInsets(CUINodeRef node);

// Packs a measured size as the core reads it.
std::int64_t packMeasuredSize(float width, float height);

// The node handle as the unsigned number scripts keep in "_id", and back.
inline std::uint64_t handleValue(CUINodeRef node) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
}
inline CUINodeRef handleFromValue(std::uint64_t value) {
  return reinterpret_cast<CUINodeRef>(static_cast<std::uintptr_t>(value));
}

}  // namespace vantrel
