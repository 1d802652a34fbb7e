// The language the application hands to the engine, from the locale environment.

#include "engine_wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The four locale variables are saved and unset for each test and restored afterwards. Each case
// therefore sees only what it sets.
class PreferredLanguage : public ::testing::Test {
 protected:
  // LC_MESSAGES is cleared in SetUp, and no case sets it.
  static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    // saved_ was filled in kVariables order, so index i restores the matching variable.
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
      else unsetenv(kVariables[i]);
    }
  }

  std::vector<std::optional<std::string>> saved_;
};

// Cases traced: "pt_BR:en" gives pt, cut at ':' and '_'. An empty LANGUAGE and an LC_ALL of "C"
// fall through to LANG. C.UTF-8, POSIX and "12_34" give en, and so does an empty environment.
// "sr@latin" gives sr, and "EN_us" is lowered to en.
TEST_F(PreferredLanguage, TakesTheBareCodeOfTheFirstPreference) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "en"},
      {"pt_BR:en", nullptr, "de_DE.UTF-8", "pt"},
      {"", nullptr, "de_DE.UTF-8", "de"},
      {nullptr, "C", "fr_FR", "fr"},
      {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "POSIX", "en"},
      {nullptr, "sr@latin", nullptr, "sr"},
      {nullptr, nullptr, "EN_us", "en"},
      {nullptr, nullptr, "12_34", "en"},
  };
  for (const Case& c : cases) {
    // Each case starts from these three unset, so a value from the previous case cannot leak in.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LANG");
    if (c.language != nullptr) setenv("LANGUAGE", c.language, 1);
    if (c.lcAll != nullptr) setenv("LC_ALL", c.lcAll, 1);
    if (c.lang != nullptr) setenv("LANG", c.lang, 1);
    EXPECT_EQ(preferredLanguage(), c.expected) << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-")
                                               << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
