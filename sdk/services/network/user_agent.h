#pragma once
// The User-Agent that requests carry when the script sets none.

#include <string>
#include <string_view>

namespace vantrel {

// "Vantrel/1.6.1 (Linux; <kernel major.minor>)", worked out once per process.
const std::string& defaultUserAgent();

// The same text for a kernel release string such as "6.1.0-18-amd64" (gives "6.1").
std::string userAgentForKernel(std::string_view release);

}  // namespace vantrel
