/*
 * Gives the test resource folder as the path compiled in by the build.
 */
#include "test_resources.h"

namespace vantrel::testing {

std::filesystem::path testResourceFolder() { return VANTREL_TEST_RESOURCES; }

}  // namespace vantrel::testing
