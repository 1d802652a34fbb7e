#pragma once
// Header fields handed over by scripts, and the checks that keep them from adding lines or
// fields to a request.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct HeaderField {
  std::string name;
  std::optional<std::string> value;  // nothing: remove any field of that name
};
using HeaderFields = std::vector<HeaderField>;

// An HTTP token: visible ASCII without separators, at least one character.
bool isValidHeaderName(std::string_view name);
// No CR, LF or NUL.
bool isValidHeaderValue(std::string_view value);
// Fields that frame or route the message and belong to the HTTP stack alone
// (Content-Length, Transfer-Encoding, Host, Connection, Upgrade).
bool isReservedHeaderName(std::string_view name);

// Why a script's field may not be sent, or nothing when it may: "invalid name",
// "invalid value" or "reserved".
std::optional<std::string_view> headerRefusal(const HeaderField& field);

// Printable form of a script text for log lines: control characters become "\xNN".
std::string printableText(std::string_view text);

}  // namespace vantrel
