// SPDX-License-Identifier: MIT
// What a run of zentrax-cli takes from its surroundings besides the command line: standard input and
// output, and the places a password comes from. main() gives the process's own; the tests give theirs.
#pragma once

#include "cli/secrets.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentrax::cli {

// The most bytes standard input hands over in one block.
inline constexpr std::size_t InputBlock = std::size_t{1} << 20;

// How reading standard input ended.
enum class InputRead
{
    Whole,   // to its end
    Stopped, // accept refused a block: the input is longer than the command can take
    Failed,  // it could not be read
};

// Told each block of standard input as it comes in (the blocks of one read, in order); false once the
// input has passed what the command can take, so the rest is not read. The block is valid during the
// call only. May throw std::bad_alloc.
using InputAcceptor = std::function<bool(std::string_view block)>;

struct Environment
{
    // Reads standard input to its end, handing each block of at most InputBlock bytes to accept as it is
    // read, or until accept refuses one (the rest is then unread); Failed with the system's reason in
    // reason when it could not be read. Holds none of it afterwards: the memory a block was read into is
    // wiped, on every road out. Called at most once, after the command line and the password have been
    // accepted.
    std::function<InputRead(const InputAcceptor& accept, std::string& reason)> readInput;
    // The bytes standard input holds from where it stands, when it is a file of known size; nullopt for a
    // pipe or a terminal, or when unset. Called once, just before readInput, and moves nothing.
    std::function<std::optional<std::size_t>()> inputSize;
    // Writes bytes to standard output and returns how many were written: all of them, or fewer with the
    // system's reason in reason. Called with the result in pieces, in order, and not again after a
    // piece was not written in full.
    std::function<std::size_t(std::string_view bytes, std::string& reason)> writeOutput;
    // The value of ZENTRAX_PASSWORD as UTF-8 bytes, when the variable is set (even to nothing).
    std::optional<SecretBytes> passwordVariable;
    // Asks on the terminal (see askPasswordOnTerminal); nullopt when there is none. Called only when
    // neither --password-file nor ZENTRAX_PASSWORD gives the password.
    std::function<std::optional<SecretBytes>()> askPassword;
};

} // namespace zentrax::cli
