// SPDX-License-Identifier: MIT
// The file of -o, opened before the password is asked for or the input read, so an output that cannot
// be used is refused first. The rules, in this order:
//  1. The name is resolved once: its folder is opened as the system follows the path to it (as > would),
//     and the last component is named relative to that folder from then on, never followed again. A
//     symbolic link there is followed, its text resolved the same way from the link's own folder (at
//     most 40 links, ELOOP past them, as the shell refuses a loop), only when the user or root owns it:
//     a link another user owns may have been put there a moment ago to lead anywhere, and is refused.
//     The kernel's own links (/proc/self/fd/1) stand for an open file: the system follows them, and what
//     they lead to is written through them as > writes it (a regular file is emptied as the result
//     begins). Every name the shell's > could not open for writing is refused with the system's reason.
//  2. A name that leads to a file this process holds open for writing on a standard stream (the same
//     device and inode as descriptor 0, 1 or 2) is written through that descriptor, at its own offset
//     or appending where it was opened to append, as > /dev/stdout does in a shell: replacing the file
//     would leave the stream writing into a file without a name. A name that leads to a standard stream
//     that was closed at the start (/dev/stdout after >&-) is refused with the reason a closed
//     descriptor gives, as the shell's > refuses it.
//  3. A name that is not a regular file (a device, a named pipe), or a file of the kernel's pseudo file
//     systems (/proc, /sys: told by the file system's type), is written directly.
//  4. A regular file, or a name with nothing there yet, is written to a new file in the same folder,
//     which takes the name only once the result is complete and synced, so a failure leaves the file as
//     it was; the folder is synced after the rename. The new file keeps the replaced file's owner, group,
//     permission bits, access control list and user.* extended attributes (for root, trusted.* too); it
//     does not take the folder's default access control list, which a new name gets, with the mode > would
//     give it. Where the owner, group, list or an attribute cannot be kept, or the folder cannot be
//     written, the output is refused, pointing to >.
//  5. The new file takes the name only while the name still leads, not following a link, to the file that
//     was opened (a new name: while nothing has it); otherwise the result is dropped and the file left as
//     it was. The rename replaces that one entry of the folder and nothing else.
//  6. Nothing is made under a name before the result is complete: on Linux the new file has no name until
//     then. Elsewhere, or on a file system without unnamed files, it has one beside the file from the
//     start, which a refusal and every ending signal that can be caught remove (SIGKILL cannot be). The
//     ending signals wait while the new file is linked and renamed onto the name.
// Platform code: outputfile_posix.cpp, and outputfile_windows.cpp.
#pragma once

#include "cli/fileinput.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zentrax::cli {

class OutputFile
{
public:
    explicit OutputFile(NamedFile file);
    ~OutputFile(); // a result that has not taken the name is dropped
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the name for the result by the rules above; false, with errorString(), when it cannot be used.
    [[nodiscard]] bool open();

    // Whether the result takes the name's place only at commit (rule 4); otherwise each piece reaches what
    // the name leads to as it is written.
    [[nodiscard]] bool replaces() const noexcept;

    // Whether the result, until commit, is a file without any name (Linux's unnamed temporary file), held
    // by this process alone, which a failure or an ending leaves nowhere.
    [[nodiscard]] bool unnamed() const noexcept;

    // Writes bytes and gives how many were written: all of them, or fewer with errorString().
    [[nodiscard]] std::size_t write(std::string_view bytes);

    // Gives the result the name when it replaces (rules 4 and 5); false with errorString() when that
    // failed, and the file is then as it was.
    [[nodiscard]] bool commit();

    // Drops a result that has not taken the name; the file is left as it was.
    void cancel() noexcept;

    // The system's words for the last failure.
    [[nodiscard]] std::string errorString() const;

    [[nodiscard]] const std::string& name() const noexcept { return m_file.name; }

private:
    struct Platform;

    NamedFile m_file;
    std::unique_ptr<Platform> m_platform;
};

} // namespace zentrax::cli
