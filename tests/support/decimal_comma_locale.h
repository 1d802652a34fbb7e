#pragma once
// A locale whose numbers have a decimal comma, for checking that numbers are read and printed
// in the C locale whatever the process locale is: German, made by localedef in a private folder
// named by LOCPATH. localedef's sources come with Debian's "locales" package (scripts/setup).
// The previous locale and LOCPATH come back when the object goes.

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::testing {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current != nullptr ? current : "C";
    if (const char* path = std::getenv("LOCPATH")) previousPath_ = path;
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
    if (previousPath_) {
      setenv("LOCPATH", previousPath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Makes the locale and switches the whole process to it; false with the reason in error().
  bool use() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return fail("no private folder for the locale");
    folder_ = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / kName).string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
      pclose(pipe);
    }
    setenv("LOCPATH", folder_.c_str(), 1);
    if (std::setlocale(LC_ALL, kName) == nullptr) {
      return fail("localedef made no " + std::string(kName) + " (is Debian's locales package installed?) " + output);
    }
    if (std::string(std::localeconv()->decimal_point) != ",") return fail("the locale's decimal point is no comma");
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  static constexpr const char* kName = "de_DE.UTF-8";
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::string previous_;
  std::optional<std::string> previousPath_;
  std::filesystem::path folder_;
  std::string error_;
};

}  // namespace vantrel::testing
