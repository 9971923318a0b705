// SPDX-License-Identifier: MIT
// Numbered run-time errors of the cipher engine. Inside the engine a failure travels up as one
// RuntimeError; the message-level operations and the codec catch it once and return an empty result.
#pragma once

#include <exception>

namespace zentrax {

enum class ErrorNumber : int
{
    Overflow = 6,            // arithmetic overflow, or a shift or rotation count out of range
    SubscriptOutOfRange = 9, // an index outside an array's bounds, or an array without bounds
    TypeMismatch = 13,       // a text that is no number; nothing raises it: the codec checks its digits itself
};

class RuntimeError : public std::exception
{
public:
    explicit RuntimeError(ErrorNumber number) noexcept : m_number(number) {}

    [[nodiscard]] ErrorNumber number() const noexcept { return m_number; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    ErrorNumber m_number;
};

} // namespace zentrax
