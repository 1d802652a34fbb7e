#pragma once
// A registered node as native code found it before calling script code: a getter, a setter or
// a listener may forget the node (its layout node is then freed) and the core may give the
// freed handle to a new node. The watch holds the node's view and tells whether that very node
// is still registered, so that nothing is written through a handle that now means something
// else.

#include "ui/nodes/node_protocol.h"

#include <cstdint>
#include <memory>

namespace vantrel {

class NodeWatch {
 public:
  NodeWatch() = default;
  // The node registered under the handle now; none when there is none.
  explicit NodeWatch(std::uint64_t handle);
  NodeWatch(std::uint64_t handle, std::shared_ptr<NodeProtocol> view) : handle_(handle), view_(std::move(view)) {}

  // The same node is still registered (so its layout node is alive).
  bool alive() const;
  explicit operator bool() const { return view_ != nullptr; }

  std::uint64_t handle() const { return handle_; }
  CUINodeRef node() const { return handleFromValue(handle_); }
  const std::shared_ptr<NodeProtocol>& view() const { return view_; }

 private:
  std::uint64_t handle_ = 0;
  std::shared_ptr<NodeProtocol> view_;
};

}  // namespace vantrel
