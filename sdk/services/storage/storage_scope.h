#pragma once
// Whose stores a world may use. Projects run from local files share the local scope, whose
// files keep their plain names. A project loaded from the network gets the scope of its origin
// (scheme, host and port), whose files carry that origin: two origins never share a file and
// no network project can name a local project's file.

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class StorageScope {
 public:
  StorageScope() = default;  // the local scope
  static StorageScope local() { return StorageScope(); }
  // The scope of the project known by `identity`: its origin's when it is an http or https URL,
  // else the local scope. An http or https text that does not parse still gets a scope of its
  // own, never the local one.
  static StorageScope ofProject(std::string_view identity);

  bool isLocal() const { return tag_.empty(); }
  // "http://127.0.0.1:8080" (the port always written); empty for the local scope.
  const std::string& origin() const { return origin_; }
  // The file name of the store `projectId` in this scope.
  std::string fileName(const std::string& projectId) const;

  bool operator==(const StorageScope& other) const { return tag_ == other.tag_; }

 private:
  std::string origin_;
  std::string tag_;  // the origin as file names carry it: "http_127.0.0.1_8080"
};

// The scope of a world opened by a world of scope `opener`, with `identity` the project identity
// the opener may give (none when it may not). A world of a network origin never leaves that
// origin, whatever code it opens; a local world opens a project in the scope its identity names.
StorageScope scopeOfOpenedProject(const StorageScope& opener, const std::optional<std::string>& identity);

}  // namespace vantrel
