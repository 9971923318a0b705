// SPDX-License-Identifier: MIT
// The shape of zentrax-cli's commands (encrypt.h, decrypt.h): a command takes standard input block by
// block as it comes in, keeping what it needs of it, and says as soon as the input can no longer
// succeed, so the rest is not read; then it runs and writes its result through Output. The run drives every command
// alike, so nothing outside a command's own file asks which one it is.
#pragma once

#include "cli/output.h"
#include "cli/runresult.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrax::cli {

// How the text is read and written, as the command line gives it; each command reads what concerns it.
struct TextOptions
{
    bool utf16le = false;     // the text is raw UTF-16LE bytes instead of UTF-8
    bool crlf = false;        // encrypt: LF to CR LF before; decrypt: CR LF to LF after
    bool ignoreSpace = false; // decrypt: white space anywhere in the digits, not only around them
    std::size_t wrap = 0;     // encrypt: the digits in lines of this many; 0: one line
};

class Command
{
public:
    Command() = default;
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Told, before the first block is taken, the password and the output that run will be given: for a
    // command that writes as it reads where nothing written is seen before its last check
    // (Output::unseenUntilFinish). password and output outlive the command's run.
    virtual void begin(std::u16string_view password, Output& output)
    {
        static_cast<void>(password);
        static_cast<void>(output);
    }

    // Told, before the first block is taken, how many bytes standard input holds when it is a file that
    // says so (a redirected file), so a command that keeps the input can make room for it at once. A
    // hint only: the blocks taken are the input. Throws std::bad_alloc.
    virtual void expect(std::size_t inputBytes) { static_cast<void>(inputBytes); }

    // Takes the next block of standard input, which is not held for it; false once the input has passed
    // what the command can take or holds what it refuses whatever follows. Throws std::bad_alloc.
    [[nodiscard]] virtual bool take(std::string_view block) = 0;

    // Why the input is refused once take gave false, for a line on standard error.
    [[nodiscard]] virtual std::string refusal() const = 0;

    // Runs, once the whole of standard input was taken, with password, and writes the result to output.
    // Every refusal comes before the first byte of output. Throws std::bad_alloc when memory runs out.
    [[nodiscard]] virtual RunResult run(std::u16string_view password, Output& output) = 0;
};

} // namespace zentrax::cli
