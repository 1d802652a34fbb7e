#pragma once
// Local assets handed to scripts as buffer ids: the host's loader first, then the resource
// lookup. A name keeps its id while its buffer lives; once the script has disposed of it, the
// next request loads and stores the bytes anew instead of returning the removed id.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel {

class LocalAssetCache {
 public:
  using Loader = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

  // The buffer id for `name`, or -1 when neither loader has it. Either loader may be empty.
  int64_t fetchLocal(const std::string& name, const Loader& hostLoader, const Loader& resourceLoader);

 private:
  std::unordered_map<std::string, int64_t> ids_;
};

}  // namespace vantrel
