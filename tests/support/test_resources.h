#pragma once
// The test resource folder (the materials tests draw with, compiled by the build), and private
// copies of an application's resource folder with those files added, for the application or the
// runner under test to find them where an application keeps its own.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace vantrel::testing {

std::filesystem::path testResourceFolder();

// Copies every file of the test resource folder into `folder`.
inline void copyTestResources(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(testResourceFolder())) {
    std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// A private copy of `fixture` (an application's resource folder) with the test resources beside
// its files; gone with the object.
class StagedResources {
 public:
  explicit StagedResources(const std::filesystem::path& fixture) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-resources-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "no private folder for " << fixture;
      return;
    }
    folder_ = pattern;
    std::filesystem::copy(fixture, folder_, std::filesystem::copy_options::recursive);
    copyTestResources(folder_);
  }
  ~StagedResources() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  StagedResources(const StagedResources&) = delete;
  StagedResources& operator=(const StagedResources&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace vantrel::testing
