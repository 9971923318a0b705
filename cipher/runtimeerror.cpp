// SPDX-License-Identifier: MIT
#include "cipher/runtimeerror.h"

namespace zentrax {

// Turns the stored number into a string literal, so nothing is allocated and the pointer outlives
// the exception.
const char* RuntimeError::what() const noexcept
{
    switch (m_number) {
    case ErrorNumber::Overflow:
        return "run-time error 6: overflow";
    case ErrorNumber::SubscriptOutOfRange:
        return "run-time error 9: subscript out of range";
    case ErrorNumber::TypeMismatch:
        return "run-time error 13: type mismatch";
    }
    // Reached when the number matches no enumerator, such as a cast from 7.
    return "run-time error";
}

} // namespace zentrax
