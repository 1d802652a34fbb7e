#pragma once
// The Content-Length rule for progress totals: an optional sign and at least one decimal digit,
// nothing else ("+12" and "-3" parse; " 12" and "12a" do not).

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

std::optional<int64_t> parseContentLength(std::string_view text);

}  // namespace vantrel
