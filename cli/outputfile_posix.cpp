// SPDX-License-Identifier: MIT
#include "cli/outputfile.h"

#include "process/standardstreams.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int Closed = -1;

// How the folder of a replaced file is opened: only to make, link and rename files in it, which needs
// no permission to read it (a folder of mode 0333 takes > too). Where there is no O_PATH, read access.
#ifdef O_PATH
constexpr int FolderAccess = O_PATH;
#else
constexpr int FolderAccess = O_RDONLY;
#endif

using FileStatus = struct stat;

bool sameFile(const FileStatus& a, const FileStatus& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// standardStreamHolding(): the name leads to a standard stream that was closed at the start.
constexpr int ClosedAtStart = -2;

// The standard stream (0, 1 or 2) that holds file open for writing, Closed when none does, or
// ClosedAtStart when file is the stand-in a stream closed at the start holds for the program's own sake
// (/dev/stdout after >&-): a shell's > refuses that name, and writing to the stand-in would lose the
// result. Where the stand-in is /dev/null, that name is /dev/null's as much, and the stream does not count.
int standardStreamHolding(const FileStatus& file) noexcept
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        FileStatus held{};
        if (fstat(fd, &held) != 0 || !sameFile(held, file)) {
            continue;
        }
        if (standardstreams::wasClosed(fd)) {
            if (standardstreams::holdsOwnStandIn(fd)) {
                return ClosedAtStart;
            }
            continue;
        }
        const int flags = fcntl(fd, F_GETFL);
        if (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) {
            return fd;
        }
    }
    return Closed;
}

bool isSymbolicLink(const char* path) noexcept
{
    FileStatus link{};
    return lstat(path, &link) == 0 && S_ISLNK(link.st_mode);
}

// The folder and the last name of path, as the system splits a path: "a/b" is "a" and "b", "b" is "."
// and "b", "/b" is "/" and "b".
std::pair<std::string, std::string> splitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A name beside base for a new file that is not the result's yet: base, a dot and six random letters.
std::string sideName(const std::string& base)
{
    static std::minstd_rand random{std::random_device{}()};
    constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = base + '.';
    for (int i = 0; i < 6; ++i) {
        name += Letters[random() % Letters.size()];
    }
    return name;
}

mode_t creationMask() noexcept
{
    // The only way to read the mask is to set it; nothing else runs meanwhile.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

struct OutputFile::Platform
{
    int fd = Closed;            // where the pieces go
    bool ownsFd = false;        // fd was opened here (not a standard stream), so it is closed here
    bool replaces = false;      // rule 4: fd is a new file that takes the name at commit
    int folder = Closed;        // the folder of the name's file, when replacing
    std::string base;           // the file's name in folder
    std::string target;         // the file's own path, links resolved, when replacing
    std::string sideName;       // the new file's name in folder while it has one; empty: it has none yet
    bool createdTarget = false; // the name was a link to nothing, and its target was made empty here
    QString error;

    bool fail(int number)
    {
        error = QString::fromLocal8Bit(std::strerror(number));
        return false;
    }

    bool takeOpened(int opened, const std::string& path);
    bool prepareReplacement(const std::string& path, const FileStatus* replaced);
    bool linkUnder(const std::string& name);
    void dropNewFile() noexcept;
};

// Goes on with the file path names, opened for writing as opened: written through the standard stream
// that holds it (rule 2), directly when it is not a regular file (rule 3), else replaced (rule 4).
bool OutputFile::Platform::takeOpened(int opened, const std::string& path)
{
    FileStatus file{};
    if (fstat(opened, &file) != 0) {
        const int error = errno;
        close(opened);
        return fail(error);
    }
    if (const int stream = standardStreamHolding(file); stream != Closed) {
        close(opened);
        if (stream == ClosedAtStart) {
            return fail(EBADF);
        }
        fd = stream;
        return true;
    }
    FileStatus input{};
    if (!S_ISREG(file.st_mode) && fstat(STDIN_FILENO, &input) == 0 && sameFile(input, file)) {
        // Standard input's pipe or device: the input would never end while the program holds it open
        // for writing. (A regular file is read whole before it is replaced, as > would not allow.)
        close(opened);
        error = u"it is standard input, which is read first"_s;
        return false;
    }
    if (!S_ISREG(file.st_mode)) {
        fd = opened;
        ownsFd = true;
        return true;
    }
    close(opened);
    // The file's own folder and name, so that a link leads to its target's place.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return fail(errno);
    }
    target = resolved;
    std::free(resolved);
    return prepareReplacement(target, createdTarget ? nullptr : &file);
}

// Opens folder and the new file in it that will take the place of base, with the owner, group and
// permission bits of replaced (when there is a file to replace) or those > gives a new file. On Linux
// the new file has no name until it is complete, so a program ended part-way leaves nothing beside it.
bool OutputFile::Platform::prepareReplacement(const std::string& path, const FileStatus* replaced)
{
    std::string folderPath;
    std::tie(folderPath, base) = splitPath(path);
    folder = ::open(folderPath.c_str(), FolderAccess | O_DIRECTORY | O_CLOEXEC);
    if (folder == Closed) {
        return fail(errno);
    }
    replaces = true;
    ownsFd = true;
#ifdef O_TMPFILE
    fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
    while (fd == Closed) {
        // No unnamed files here (not Linux, or a file system without them): a named one beside the file.
        sideName = ::zentrax::cli::sideName(base);
        fd = openat(folder, sideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd == Closed && errno != EEXIST) {
            sideName.clear();
            return fail(errno);
        }
    }
    FileStatus made{};
    if (fstat(fd, &made) != 0) {
        return fail(errno);
    }
    if (replaced == nullptr) {
        return fchmod(fd, 0666 & ~creationMask()) == 0 || fail(errno);
    }
    // Owner and group first: changing them clears the set-user-ID and set-group-ID bits.
    if ((made.st_uid != replaced->st_uid || made.st_gid != replaced->st_gid) &&
        fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
        error = u"its owner and group cannot be kept (%1); write it with > instead"_s.arg(
            QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return fchmod(fd, replaced->st_mode & 07777) == 0 || fail(errno);
}

// Gives the unnamed new file name in folder; false when the system will not.
bool OutputFile::Platform::linkUnder(const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
#ifdef AT_EMPTY_PATH
    if (errno == ENOENT) { // no /proc: the descriptor itself, which needs more rights
        return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
    }
#endif
    return false;
}

void OutputFile::Platform::dropNewFile() noexcept
{
    if (!sideName.empty()) {
        unlinkat(folder, sideName.c_str(), 0);
        sideName.clear();
    }
    if (createdTarget) {
        // The target a link to nothing led to was made here, so it goes again, by its place in folder, or
        // by its path when the folder did not open.
        if (folder != Closed) {
            unlinkat(folder, base.c_str(), 0);
        } else if (!target.empty()) {
            unlink(target.c_str());
        }
        createdTarget = false;
    }
}

OutputFile::OutputFile(NamedFile file) : m_file(std::move(file)), m_platform(std::make_unique<Platform>()) {}

OutputFile::~OutputFile()
{
    cancel();
    if (m_platform->folder != Closed) {
        close(m_platform->folder);
    }
}

bool OutputFile::open()
{
    Platform& p = *m_platform;
    const QByteArray bytes = m_file.path();
    const std::string path(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (path.empty()) {
        return p.fail(ENOENT);
    }
    // Opened as > opens it, but neither made nor emptied: the system resolves the name, and says what
    // > would say of it (a loop, a folder, no permission, a read-only file system).
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd == Closed && errno == ENOENT && isSymbolicLink(path.c_str())) {
        // A link to nothing: as with >, the result goes to its target, made here through the link.
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_CREAT, 0666);
        p.createdTarget = fd != Closed;
    }
    if (fd == Closed) {
        if (errno != ENOENT || path.back() == '/') {
            return p.fail(errno);
        }
        return p.prepareReplacement(path, nullptr);
    }
    if (!p.takeOpened(fd, path)) {
        cancel(); // a refusal leaves nothing behind, the target made through a link neither
        return false;
    }
    return true;
}

bool OutputFile::replaces() const noexcept
{
    return m_platform->replaces;
}

qsizetype OutputFile::write(QByteArrayView bytes)
{
    std::string reason;
    const std::size_t written =
        standardstreams::write(m_platform->fd, {bytes.data(), static_cast<std::size_t>(bytes.size())}, reason);
    if (written != static_cast<std::size_t>(bytes.size())) {
        m_platform->error = QString::fromLocal8Bit(reason);
    }
    return static_cast<qsizetype>(written);
}

bool OutputFile::commit()
{
    Platform& p = *m_platform;
    if (!p.replaces) {
        return true;
    }
    // The data reaches the disk before the name does, so the name never stands for a file half written.
    if (fsync(p.fd) != 0) {
        return p.fail(errno);
    }
    while (p.sideName.empty()) {
        const std::string name = sideName(p.base);
        if (p.linkUnder(name)) {
            p.sideName = name;
        } else if (errno != EEXIST) {
            return p.fail(errno);
        }
    }
    const int closing = close(p.fd);
    p.fd = Closed;
    if (closing != 0) {
        return p.fail(errno);
    }
    if (renameat(p.folder, p.sideName.c_str(), p.folder, p.base.c_str()) != 0) {
        return p.fail(errno);
    }
    p.sideName.clear();
    p.createdTarget = false;
    p.replaces = false;
    // The new name survives a power loss too, where the folder may be read, as fsync needs. A failure
    // here undoes nothing: the file is in place.
    if (const int readable = openat(p.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); readable != Closed) {
        fsync(readable);
        close(readable);
    }
    return true;
}

void OutputFile::cancel() noexcept
{
    Platform& p = *m_platform;
    p.dropNewFile();
    p.replaces = false;
    if (p.ownsFd && p.fd != Closed) {
        close(p.fd);
    }
    p.fd = Closed;
    p.ownsFd = false;
}

QString OutputFile::errorString() const
{
    return m_platform->error;
}

} // namespace zentrax::cli
