/*
 * Checks a script's header fields before they reach a request, and makes script text printable for
 * log lines. headerRefusal checks in order: the name, whether the name is reserved, then the value
 * only when one is set. A removal therefore needs only an allowed name.
 */
#include "services/network/header_fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace vantrel {

bool isValidHeaderName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Space, control bytes, DEL and every byte above 0x7E are refused, so non-ASCII names fail.
    if (byte <= 0x20 || byte >= 0x7F) return false;
    return std::strchr("\"(),/:;<=>?@[\\]{}", c) == nullptr;
  });
}

bool isValidHeaderValue(std::string_view value) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isReservedHeaderName(std::string_view name) {
  static constexpr std::array<std::string_view, 5> reserved = {"Content-Length", "Transfer-Encoding", "Host",
                                                               "Connection", "Upgrade"};
  return std::any_of(reserved.begin(), reserved.end(), [&](std::string_view r) {
    // Lengths are compared first, so "Hostname" does not match "Host"; letter case is ignored.
    return r.size() == name.size() && strncasecmp(r.data(), name.data(), r.size()) == 0;
  });
}

std::optional<std::string_view> headerRefusal(const HeaderField& field) {
  if (!isValidHeaderName(field.name)) return "invalid name";
  if (isReservedHeaderName(field.name)) return "reserved";
  if (field.value && !isValidHeaderValue(*field.value)) return "invalid value";
  return std::nullopt;
}

std::string printableText(std::string_view text) {
  std::string printable;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass unchanged. For example, a tab becomes "\x09".
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      printable += escaped;
    } else {
      printable.push_back(c);
    }
  }
  return printable;
}

}  // namespace vantrel
