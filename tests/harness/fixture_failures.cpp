// In the test binaries a failing fixture operation is a failed test, not an exit.
#include <gtest/gtest.h>

#include "fixtures/writers.h"

namespace {
void FailTest(const std::string& message) { ADD_FAILURE() << message; }
[[maybe_unused]] const bool installed = (fixtures::fixtureFailure = FailTest, true);
}  // namespace
