#pragma once
// JSON text for a script: compact, bare texts, numbers, Booleans and null allowed at the top.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantrel {

// Nothing when the value cannot be written as JSON (NaN or infinite numbers, text that is not
// UTF-8).
std::optional<std::string> jsonTextForScript(const nlohmann::json& value);

}  // namespace vantrel
