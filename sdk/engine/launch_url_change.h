#pragma once
// What a world swap does with the launch URL: set it to a text, keep it, or clear it.

#include <string>

namespace vantrel {

struct LaunchUrlChange {
  enum class Kind { set, keep, clear };
  Kind kind = Kind::keep;
  std::string url;  // for set

  static LaunchUrlChange set(std::string url) { return {Kind::set, std::move(url)}; }
  static LaunchUrlChange keep() { return {Kind::keep, {}}; }
  static LaunchUrlChange clear() { return {Kind::clear, {}}; }
};

}  // namespace vantrel
