#include "engine/json_text.h"

#include <cmath>

namespace vantrel {
namespace {

// JSON has no NaN or infinity; a value holding one cannot be written.
bool isWritable(const nlohmann::json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& element : value) {
      if (!isWritable(element)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> jsonTextForScript(const nlohmann::json& value) {
  if (!isWritable(value)) return std::nullopt;
  try {
    return value.dump();  // throws on text that is not UTF-8
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace vantrel
