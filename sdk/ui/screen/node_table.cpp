/*
 * Keeps a screen's views in a list, for registration order, with a hash index into that list. A
 * process-wide map records which screen holds each handle, and add, take and clear keep the list,
 * the index and that map in step.
 */
#include "ui/screen/node_table.h"

namespace vantrel {

namespace {

std::unordered_map<std::uint64_t, UIScreen*>& holders() {
  static std::unordered_map<std::uint64_t, UIScreen*> map;
  return map;
}

}  // namespace

NodeTable::~NodeTable() { clear(); }

void NodeTable::add(std::uint64_t handle, std::shared_ptr<NodeProtocol> view) {
  if (handle == 0 || !view) return;
  // Adding a handle that is already here first takes the old entry, so the handle appears once, at
  // the end of the order.
  take(handle);
  entries_.emplace_back(handle, std::move(view));
  index_[handle] = std::prev(entries_.end());
  holders()[handle] = &owner_;
}

std::shared_ptr<NodeProtocol> NodeTable::take(std::uint64_t handle) {
  auto found = index_.find(handle);
  if (found == index_.end()) return nullptr;
  std::shared_ptr<NodeProtocol> view = std::move(found->second->second);
  entries_.erase(found->second);
  index_.erase(found);
  auto holder = holders().find(handle);
  // Only this screen's claim is erased: if another screen now holds the handle, it keeps it.
  if (holder != holders().end() && holder->second == &owner_) holders().erase(holder);
  return view;
}

NodeProtocol* NodeTable::find(std::uint64_t handle) const {
  auto found = index_.find(handle);
  return found == index_.end() ? nullptr : found->second->second.get();
}

std::shared_ptr<NodeProtocol> NodeTable::findShared(std::uint64_t handle) const {
  auto found = index_.find(handle);
  return found == index_.end() ? nullptr : found->second->second;
}

void NodeTable::clear() {
  for (const Entry& entry : entries_) {
    auto holder = holders().find(entry.first);
    if (holder != holders().end() && holder->second == &owner_) holders().erase(holder);
  }
  entries_.clear();
  index_.clear();
}

UIScreen* NodeTable::screenHolding(std::uint64_t handle) {
  auto found = holders().find(handle);
  return found == holders().end() ? nullptr : found->second;
}

}  // namespace vantrel
