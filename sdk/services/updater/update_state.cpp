/*
 * Reads and writes the update state as a JSON object and hashes bundle bytes with GLib's SHA-256.
 */
#include "services/updater/update_state.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace vantrel {

std::optional<UpdateState> UpdateState::read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text parses to a discarded value, which the object test then
  // rejects.
  const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto requiredText = [&json](const char* key) -> std::optional<std::string> {
    auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  UpdateState state;
  auto url = requiredText("url");
  auto baseline = requiredText("baseline");
  auto hash = requiredText("hash");
  // All three required keys must be strings; one missing or mistyped key rejects the whole file.
  if (!url || !baseline || !hash) return std::nullopt;
  state.url = *url;
  state.baseline = *baseline;
  state.hash = *hash;
  for (auto [key, field] : {std::pair{"etag", &state.etag}, std::pair{"lastModified", &state.lastModified}}) {
    auto found = json.find(key);
    if (found == json.end()) continue;
    // The validators may be absent, but one that is present with a non-string value rejects the
    // file rather than being dropped.
    if (!found->is_string()) return std::nullopt;
    *field = found->get<std::string>();
  }
  return state;
}

std::string UpdateState::toJson() const {
  nlohmann::json json = {{"url", url}, {"baseline", baseline}, {"hash", hash}};
  if (etag) json["etag"] = *etag;
  if (lastModified) json["lastModified"] = *lastModified;
  // Invalid UTF-8 in a field is replaced rather than thrown on, so serializing the state does not
  // fail here.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string sha256Text(std::span<const uint8_t> bytes) {
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
  std::string text(digest);
  g_free(digest);
  return text;
}

}  // namespace vantrel
