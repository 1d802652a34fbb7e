/*
 * Loads a named asset from the host's loader, then the resource loader, and reuses the name's
 * buffer id while that buffer still exists.
 */
#include "services/network/local_asset_cache.h"

#include "services/buffers.h"

namespace vantrel {

int64_t LocalAssetCache::fetchLocal(const std::string& name, const Loader& hostLoader, const Loader& resourceLoader) {
  std::optional<std::vector<uint8_t>> bytes;
  if (hostLoader) bytes = hostLoader(name);
  if (!bytes && resourceLoader) bytes = resourceLoader(name);
  if (!bytes) return -1;
  auto known = ids_.find(name);
  // Both loaders still run on every call. When share fails, the buffer was disposed of, and the
  // newly loaded bytes replace it under a new id.
  if (known != ids_.end() && Buffers::share(known->second)) return known->second;
  const int64_t id = Buffers::adopt(std::move(*bytes));
  Buffers::setSource(id, name);
  ids_[name] = id;
  return id;
}

}  // namespace vantrel
