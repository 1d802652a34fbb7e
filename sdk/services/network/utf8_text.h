#pragma once
// UTF-8 checks for bytes that arrive from the network or the byte store.

#include <string>
#include <string_view>

namespace vantrel {

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequences.
bool isValidUtf8(std::string_view bytes);

// Decodes with repair: each ill-formed or cut sequence (its maximal valid prefix) becomes one
// U+FFFD, so non-empty input never gives empty text.
std::string repairUtf8(std::string_view bytes);

}  // namespace vantrel
