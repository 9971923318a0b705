// SPDX-License-Identifier: MIT
// The engine's run-time errors as values a test can compare.
#pragma once

#include "cipher/runtimeerror.h"

#include <functional>
#include <optional>
#include <ostream>

namespace zentrax {

// Prints an error number by name in a failed expectation.
void PrintTo(ErrorNumber number, std::ostream* os);

namespace testing {

// Runs call and gives the number of the RuntimeError it raised; nullopt when it returned normally,
// so EXPECT_EQ(errorRaisedBy(...), ErrorNumber::Overflow) fails then. Other exceptions pass through.
[[nodiscard]] std::optional<ErrorNumber> errorRaisedBy(const std::function<void()>& call);

} // namespace testing
} // namespace zentrax
