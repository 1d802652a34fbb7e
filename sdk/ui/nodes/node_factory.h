#pragma once
// The node type table: which view class a script node's "type" becomes and whether the core
// measures it. Types without a class of their own yet become plain `Node` views; node classes
// register themselves here as they land.

#include "ui/nodes/node_protocol.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

class CreatorUIStore;

struct NodeCreation {
  std::string type;
  CUINodeRef node = nullptr;
  JSContextRef context = nullptr;
  JSObjectRef object = nullptr;  // the script node object
  CreatorUIStore* store = nullptr;
};

using NodeViewMaker = std::function<std::shared_ptr<NodeProtocol>(const NodeCreation& creation)>;

// "text", "image", "video", "input" and "textarea" are measured by the core.
bool isMeasuredType(std::string_view type);

// Installs the class of a type (a later registration replaces an earlier one).
void registerNodeClass(const std::string& type, NodeViewMaker maker);

// The view of a new node: the registered class of its type, else a plain `Node`.
std::shared_ptr<NodeProtocol> makeNodeView(const NodeCreation& creation);

}  // namespace vantrel
