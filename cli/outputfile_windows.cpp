// SPDX-License-Identifier: MIT
// The file of -o on Windows, by the rules of outputfile.h as Windows allows them. Compiled only where
// CMake's WIN32 is set.
//  1. The name is opened once for writing without changing it; a name that cannot be is refused with the
//     system's reason, as cmd's > refuses it.
//  2. Standard streams are not told apart: a name that leads to one is written as any other.
//  3. What opens as a device or a pipe (NUL, CON, \\.\pipe\NAME) is written directly.
//  4. A file on a disk, or a name with nothing there yet, is written to a new file in the same folder,
//     which takes the name only once the result is complete and flushed to the disk: ReplaceFileW puts
//     it in the place of a file that is there, which keeps that file's attributes and access control
//     list, MoveFileExW gives it a name that is free; a failure leaves the file as it was.
#include "cli/outputfile.h"

#include "cli/windowstext.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include <windows.h>

namespace zentrax::cli {

namespace {

// A name beside path's last name for a new file that is not the result's yet: that name, a dot and six
// random letters.
std::wstring sideName(const std::wstring& path)
{
    static std::minstd_rand random{std::random_device{}()};
    constexpr std::wstring_view Letters = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::wstring name = path + L'.';
    for (int i = 0; i < 6; ++i) {
        name += Letters[random() % Letters.size()];
    }
    return name;
}

} // namespace

struct OutputFile::Platform
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;     // the name, for the calls
    std::wstring sidePath; // the new file's name, while it is not the result's (rule 4)
    bool existing = false; // rule 4 replaces a file that is there
    DWORD error = 0;

    bool fail(DWORD number)
    {
        error = number;
        return false;
    }

    void closeHandle() noexcept
    {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
        }
    }
};

OutputFile::OutputFile(NamedFile file) : m_file(std::move(file)), m_platform(std::make_unique<Platform>()) {}

OutputFile::~OutputFile()
{
    cancel();
    m_platform->closeHandle();
}

bool OutputFile::open()
{
    Platform& p = *m_platform;
    // The whole path, its separators the system's own, which ReplaceFileW needs.
    const std::wstring given = wideOf(m_file.path());
    const DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return p.fail(GetLastError());
    }
    p.path.assign(size, L'\0');
    p.path.resize(GetFullPathNameW(given.c_str(), size, p.path.data(), nullptr));
    // Opening for writing as it is (OPEN_EXISTING truncates nothing) shows whether > could write it and
    // what it is.
    const HANDLE opened = CreateFileW(p.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD number = GetLastError();
        if (number != ERROR_FILE_NOT_FOUND) {
            return p.fail(number);
        }
    } else if (GetFileType(opened) != FILE_TYPE_DISK) {
        p.handle = opened; // rule 3
        return true;
    } else {
        CloseHandle(opened);
        p.existing = true;
    }
    // Rule 4: the new file, made where no file is; never shared while it is written.
    for (int attempt = 0; attempt < 100 && p.handle == INVALID_HANDLE_VALUE; ++attempt) {
        p.sidePath = sideName(p.path);
        p.handle =
            CreateFileW(p.sidePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (p.handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            const DWORD number = GetLastError();
            p.sidePath.clear();
            return p.fail(number);
        }
    }
    if (p.handle == INVALID_HANDLE_VALUE) {
        p.sidePath.clear();
        return p.fail(ERROR_FILE_EXISTS);
    }
    return true;
}

bool OutputFile::replaces() const noexcept
{
    return !m_platform->sidePath.empty();
}

bool OutputFile::unnamed() const noexcept
{
    return false; // the new file has a name beside the one it takes (rule 4)
}

std::size_t OutputFile::write(std::string_view bytes)
{
    Platform& p = *m_platform;
    std::size_t written = 0;
    while (written < bytes.size()) {
        // WriteFile takes a 32-bit count, so the pieces are at most 1 GiB.
        const auto asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, std::size_t{1} << 30));
        DWORD n = 0;
        if (!WriteFile(p.handle, bytes.data() + written, asked, &n, nullptr)) {
            p.fail(GetLastError());
            break;
        }
        if (n == 0) {
            p.fail(ERROR_WRITE_FAULT);
            break;
        }
        written += n;
    }
    return written;
}

bool OutputFile::commit()
{
    Platform& p = *m_platform;
    if (p.sidePath.empty()) {
        return true;
    }
    // The data reaches the disk before the name does, so the name never stands for a file half written.
    if (!FlushFileBuffers(p.handle)) {
        return p.fail(GetLastError());
    }
    p.closeHandle();
    const bool named = p.existing ? ReplaceFileW(p.path.c_str(), p.sidePath.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                                  : MoveFileExW(p.sidePath.c_str(), p.path.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    if (!named) {
        return p.fail(GetLastError()); // cancel() drops the new file; the old one is as it was
    }
    p.sidePath.clear();
    return true;
}

void OutputFile::cancel() noexcept
{
    Platform& p = *m_platform;
    if (!p.sidePath.empty()) {
        p.closeHandle();
        DeleteFileW(p.sidePath.c_str());
        p.sidePath.clear();
    }
}

std::string OutputFile::errorString() const
{
    return systemMessage(m_platform->error);
}

} // namespace zentrax::cli
