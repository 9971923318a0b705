// SPDX-License-Identifier: MIT
#include "tests/support/errornumbers.h"

namespace zentrax {

// Turns a raised RuntimeError into a value tests can compare, and prints that value readably when
// a comparison fails.
void PrintTo(ErrorNumber number, std::ostream* os)
{
    switch (number) {
    case ErrorNumber::Overflow:
        *os << "Overflow (6)";
        return;
    case ErrorNumber::SubscriptOutOfRange:
        *os << "SubscriptOutOfRange (9)";
        return;
    case ErrorNumber::TypeMismatch:
        *os << "TypeMismatch (13)";
        return;
    }
    *os << "error number " << static_cast<int>(number);
}

namespace testing {

std::optional<ErrorNumber> errorRaisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        // Catching by reference to const avoids a copy; with no other handler here, exceptions of
        // unrelated types reach the caller.
        return e.number();
    }
    return std::nullopt;
}

} // namespace testing
} // namespace zentrax
