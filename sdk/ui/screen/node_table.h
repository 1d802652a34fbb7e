#pragma once
// A screen's node views by node handle, in the order they were registered, so that "first"
// lookups are deterministic. Every handle also records the screen that holds it, process-wide:
// a live handle belongs to exactly one screen, and a forgotten one to none, so an address the
// core reuses for a new node never matches an old entry.

#include "ui/nodes/node_protocol.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace vantrel {

class UIScreen;

class NodeTable {
 public:
  using Entry = std::pair<std::uint64_t, std::shared_ptr<NodeProtocol>>;

  explicit NodeTable(UIScreen& owner) : owner_(owner) {}
  ~NodeTable();
  NodeTable(const NodeTable&) = delete;
  NodeTable& operator=(const NodeTable&) = delete;

  void add(std::uint64_t handle, std::shared_ptr<NodeProtocol> view);
  // The view, taken out; null when the handle is not here.
  std::shared_ptr<NodeProtocol> take(std::uint64_t handle);
  NodeProtocol* find(std::uint64_t handle) const;
  std::shared_ptr<NodeProtocol> findShared(std::uint64_t handle) const;
  bool contains(std::uint64_t handle) const { return index_.count(handle) != 0; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();

  // In registration order. Do not add or take while iterating.
  std::list<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::list<Entry>::const_iterator end() const { return entries_.end(); }

  // The screen that holds a live handle; null for none.
  static UIScreen* screenHolding(std::uint64_t handle);

 private:
  UIScreen& owner_;
  std::list<Entry> entries_;
  std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
};

}  // namespace vantrel
