/*
 * Maps node type names to view makers in a table built on first use. makeNodeView falls back to a
 * plain Node when the type has no maker, the maker is empty, or the maker returns null.
 */
#include "ui/nodes/node_factory.h"

#include "ui/nodes/node.h"

#include <map>

namespace vantrel {

namespace {

std::map<std::string, NodeViewMaker, std::less<>>& makers() {
  static std::map<std::string, NodeViewMaker, std::less<>> table;
  return table;
}

}  // namespace

bool isMeasuredType(std::string_view type) {
  return type == "text" || type == "image" || type == "video" || type == "input" || type == "textarea";
}

// Registering the same type again silently replaces the earlier maker.
void registerNodeClass(const std::string& type, NodeViewMaker maker) { makers()[type] = std::move(maker); }

std::shared_ptr<NodeProtocol> makeNodeView(const NodeCreation& creation) {
  auto found = makers().find(creation.type);
  if (found != makers().end() && found->second) {
    if (std::shared_ptr<NodeProtocol> view = found->second(creation)) return view;
  }
  return std::make_shared<Node>(creation.type, creation.node, creation.context, creation.object);
}

}  // namespace vantrel
