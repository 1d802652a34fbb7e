#include "services/network/user_agent.h"

#include <sys/utsname.h>

#include <cctype>

namespace vantrel {

std::string userAgentForKernel(std::string_view release) {
  // Major and minor: the leading run of digits and at most one dot between two runs.
  std::string version;
  int dots = 0;
  for (char c : release) {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      version.push_back(c);
    } else if (c == '.' && dots == 0 && !version.empty()) {
      version.push_back(c);
      ++dots;
    } else {
      break;
    }
  }
  if (!version.empty() && version.back() == '.') version.pop_back();
  if (version.empty()) version = "0.0";
  return "Vantrel/1.6.1 (Linux; " + version + ")";
}

const std::string& defaultUserAgent() {
  static const std::string agent = [] {
    utsname names{};
    return userAgentForKernel(uname(&names) == 0 ? names.release : "");
  }();
  return agent;
}

}  // namespace vantrel
