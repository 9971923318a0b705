// SPDX-License-Identifier: MIT
// The file of -o, opened before the password is asked for or the input read, so an output that cannot
// be used is refused first. The rules, in this order:
//  1. The name is resolved by the system, once; a loop of symbolic links is refused as the shell refuses
//     it (ELOOP), and so is every name the shell's > could not open for writing.
//  2. A name that leads to a file this process holds open for writing on a standard stream (the same
//     device and inode as descriptor 0, 1 or 2) is written through that descriptor, at its own offset
//     or appending where it was opened to append, as > /dev/stdout does in a shell: replacing the file
//     would leave the stream writing into a file without a name. A name that leads to a standard stream
//     that was closed at the start (/dev/stdout after >&-) is refused with the reason a closed
//     descriptor gives, as the shell's > refuses it.
//  3. A name that is not a regular file (a device, a named pipe) is written directly.
//  4. A regular file, or a name with nothing there yet, is written to a new file in the same folder,
//     which takes the name only once the result is complete and synced, so a failure leaves the file as
//     it was; the new file keeps the replaced file's owner, group and permission bits (a new name gets
//     what > would give it), and the folder is synced after the rename. Where the owner or group cannot
//     be kept (the file is another user's), the output is refused.
// Platform code: outputfile_posix.cpp, and outputfile_windows.cpp.
#pragma once

#include "cli/fileinput.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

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

    // Writes bytes and gives how many were written: all of them, or fewer with errorString().
    [[nodiscard]] qsizetype write(QByteArrayView bytes);

    // Gives the result the name when it replaces (rule 4); false with errorString() when that failed, and
    // the file is then as it was.
    [[nodiscard]] bool commit();

    // Drops a result that has not taken the name; the file is left as it was.
    void cancel() noexcept;

    // The system's words for the last failure.
    [[nodiscard]] QString errorString() const;

    [[nodiscard]] const QString& name() const noexcept { return m_file.name; }

private:
    struct Platform;

    NamedFile m_file;
    std::unique_ptr<Platform> m_platform;
};

} // namespace zentrax::cli
