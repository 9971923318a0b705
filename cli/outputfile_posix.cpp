// SPDX-License-Identifier: MIT
// The file of -o on POSIX systems.
//
// Implementation notes
// - The name is resolved once: its folder is opened as a descriptor (the system follows the path to it
//   as the shell's > would), and every later step names the last component relative to that descriptor
//   without following it. A symbolic link in the last place is read once, by a descriptor of the link
//   itself, and its text resolved the same way from the link's folder, so what is replaced and where is
//   what was found at that moment, whatever another user renames meanwhile.
// - Before the new file takes the name, the name must still lead (not following a link) to the file
//   that was opened; the rename itself only ever replaces that one entry of the folder, so a name
//   exchanged between the check and the rename loses its entry there, never reaches a file elsewhere.
#include "cli/outputfile.h"

#include "cli/endingsignals.h"
#include "process/standardstreams.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#endif

namespace zentrax::cli {

namespace {

constexpr int Closed = -1;

// How a folder is opened: only to find, make, link and rename files in it, which needs no permission
// to read it (a folder of mode 0333 takes > too). Where there is no O_PATH, read access.
#ifdef O_PATH
constexpr int FolderAccess = O_PATH;
constexpr int LinkAccess = O_PATH | O_NOFOLLOW;
#else
constexpr int FolderAccess = O_RDONLY;
constexpr int LinkAccess = Closed;
#endif

// How many symbolic links a name may pass through, as the system allows (ELOOP past it).
constexpr int LinkLimit = 40;

// How often the last name is looked at again when it changed between two looks, before giving up.
constexpr int LookLimit = 100;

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

// Whether fd is on a file system whose files are the kernel's interfaces rather than stored data
// (/proc, /sys and their kind): such a file is written in place, as > writes it, since a file renamed
// onto its name would not reach the kernel. Decided by the file system's type, so a failure to make a
// file beside an ordinary file never passes for one.
bool isPseudoFileSystem([[maybe_unused]] int fd) noexcept
{
#ifdef __linux__
    struct statfs system = {};
    if (fstatfs(fd, &system) != 0) {
        return false;
    }
    // clang-format off
    // Each: a file system of the kernel's interfaces, by its magic number.
    static constexpr unsigned long Pseudo[] = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC, SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
        CGROUP2_SUPER_MAGIC, EFIVARFS_MAGIC, PSTOREFS_MAGIC, SELINUX_MAGIC, SMACK_MAGIC,
        BINFMTFS_MAGIC,
    };
    // clang-format on
    const auto type = static_cast<unsigned long>(system.f_type);
    for (const unsigned long pseudo : Pseudo) {
        if (type == pseudo) {
            return true;
        }
    }
#endif
    return false;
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
    std::string name = base.substr(0, NAME_MAX - 7) + '.';
    for (int i = 0; i < 6; ++i) {
        name += Letters[random() % Letters.size()];
    }
    return name;
}

// Why path, which ends in a slash, cannot be written, opened from the folder from as > would open it:
// EISDIR for a folder, else what the system says (ENOENT, ENOTDIR).
int folderRefusal(int from, const std::string& path) noexcept
{
    const int fd = openat(from, path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd == Closed) {
        return errno;
    }
    close(fd);
    return EISDIR;
}

// The extended attributes the new file takes from the file it replaces: the access control list, the
// user's own attributes, and for root the trusted ones (which only root may read). The security ones
// are the system's: a label comes from its policy, and file capabilities go as a write drops them.
bool isKept(std::string_view attribute) noexcept
{
    return attribute == "system.posix_acl_access" || attribute.starts_with("user.") ||
           (geteuid() == 0 && attribute.starts_with("trusted."));
}

bool unsupported(int number) noexcept
{
    return number == ENOTSUP || number == EOPNOTSUPP || number == ENOSYS;
}

// Gives the file of to the extended attributes of from that isKept() names, and no access control list
// when from has none (the folder's default list is not inherited by a replacement); 0, or the errno.
int copyAttributes(int from, int to)
{
    std::vector<char> names;
    for (;;) {
        const ssize_t size = flistxattr(from, nullptr, 0);
        if (size < 0) {
            if (!unsupported(errno)) {
                return errno;
            }
            break; // a file system without them (ramfs): nothing to keep
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t listed = flistxattr(from, names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            break;
        }
        if (errno != ERANGE) { // ERANGE: another attribute came meanwhile
            return errno;
        }
    }
    bool hasList = false;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string_view name(names.data() + at);
        at += name.size() + 1;
        if (!isKept(name)) {
            continue;
        }
        hasList = hasList || name == "system.posix_acl_access";
        const std::string attribute(name);
        ssize_t size = fgetxattr(from, attribute.c_str(), nullptr, 0);
        if (size >= 0) {
            value.resize(static_cast<std::size_t>(size));
            size = fgetxattr(from, attribute.c_str(), value.data(), value.size());
        }
        if (size < 0) {
            if (errno == ENODATA) {
                continue; // removed meanwhile
            }
            return errno;
        }
        if (fsetxattr(to, attribute.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
            return errno;
        }
    }
    if (!hasList && fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA && !unsupported(errno)) {
        return errno;
    }
    return 0;
}

} // namespace

struct OutputFile::Platform
{
    int fd = Closed;         // where the pieces go
    bool ownsFd = false;     // fd was opened here (not a standard stream), so it is closed here
    bool replaces = false;   // fd is a new file that takes the name at commit
    bool emptyFirst = false; // fd is a regular file written in place, emptied before the first byte
    int folder = Closed;     // the folder the name was found in
    std::string base;        // the last name in folder
    bool existing = false;   // base named the file replaced, whose device and inode are these
    FileStatus replaced{};
    std::string sideName; // the new file's name in folder while it has one; empty: it has none yet
    std::string error;

    bool fail(int number)
    {
        error = std::strerror(number);
        return false;
    }

    bool resolve(std::string path);
    bool takeOpened(int opened, bool throughKernelLink = false);
    bool prepareReplacement();
    bool linkUnder(const std::string& name);
    bool nameStillLeadsToReplaced() const;
    bool giveName();
    void dropNewFile() noexcept;
};

// Finds what path leads to, one step at a time (see the notes above), and opens it by the rules of the
// header; false with error when it cannot be used.
bool OutputFile::Platform::resolve(std::string path)
{
    int from = AT_FDCWD;
    for (int links = 0;; ++links) {
        if (path.empty() || path.back() == '/') {
            // Nothing to name, or a name only a folder can have, which is no output (the name given, or a
            // link's text): the system says why, as to >.
            const int number = path.empty() ? ENOENT : folderRefusal(from, path);
            if (from != AT_FDCWD) {
                close(from);
            }
            return fail(number);
        }
        std::string folderPath;
        std::tie(folderPath, base) = splitPath(path);
        const int opened = openat(from, folderPath.c_str(), FolderAccess | O_DIRECTORY | O_CLOEXEC);
        const int openError = errno;
        if (from != AT_FDCWD) {
            close(from);
        }
        if (opened == Closed) {
            return fail(openError);
        }
        folder = opened;
        // The last name, looked at twice when it is a link: to open it for writing, then the link itself,
        // by a descriptor of its own, so that its owner and its text are of one link. A rename by another
        // user between the two looks is a reason to look again.
        int fd = Closed;
        int link = Closed;
        FileStatus status{};
        for (int looks = 0; fd == Closed && link == Closed; ++looks) {
            fd = openat(folder, base.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
            if (fd != Closed || errno != ELOOP || LinkAccess == Closed) {
                break;
            }
            link = openat(folder, base.c_str(), LinkAccess | O_CLOEXEC);
            if (link == Closed && errno != ENOENT) {
                return fail(errno);
            }
            if (link != Closed && (fstat(link, &status) != 0 || !S_ISLNK(status.st_mode))) {
                close(link);
                link = Closed;
            }
            if (link == Closed && looks == LookLimit) {
                error = "its name was given to another file over and over as it was opened";
                return false;
            }
        }
        if (fd != Closed) {
            return takeOpened(fd);
        }
        if (link == Closed) {
            return errno == ENOENT ? prepareReplacement() : fail(errno); // ENOENT: a new name
        }
        if (isPseudoFileSystem(link)) {
            // A link of the kernel's own (/proc/self/fd/1) stands for an open file, not for its text:
            // the system follows it, and what it leads to is written through it, as > does.
            close(link);
            const int through = openat(folder, base.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (through == Closed) {
                return fail(errno);
            }
            return takeOpened(through, true);
        }
        if (status.st_uid != geteuid() && status.st_uid != 0) {
            // Another user may have put it there a moment ago; following it could replace a file of
            // this user's anywhere.
            close(link);
            error = "it is a symbolic link that another user owns, which -o does not follow; name the file it "
                    "leads to instead";
            return false;
        }
        std::string text(PATH_MAX, '\0');
        const ssize_t size = readlinkat(link, "", text.data(), text.size());
        const int readError = errno;
        close(link);
        if (size < 0) {
            return fail(readError);
        }
        if (links == LinkLimit) {
            return fail(ELOOP);
        }
        text.resize(static_cast<std::size_t>(size));
        path = std::move(text);
        from = folder; // a relative link's text starts in the link's own folder
        folder = Closed;
    }
}

// Goes on with the file base names in folder, opened for writing as opened (throughKernelLink: by
// following a link of the kernel's own): written through the standard stream that holds it (rule 2),
// directly when it is not a regular file, is one of the kernel's (rule 3) or was reached through such a
// link (rule 1), else replaced (rule 4).
bool OutputFile::Platform::takeOpened(int opened, bool throughKernelLink)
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
        error = "it is standard input, which is read first";
        return false;
    }
    const bool regular = S_ISREG(file.st_mode);
    const bool pseudo = regular && isPseudoFileSystem(opened);
    if (!regular || pseudo || throughKernelLink) {
        fd = opened;
        ownsFd = true;
        emptyFirst = regular && !pseudo; // a file of stored data, reached through a kernel link
        return true;
    }
    existing = true;
    replaced = file;
    fd = opened; // for its attributes; prepareReplacement() puts the new file in its place
    return prepareReplacement();
}

// Makes the new file in folder that will take the place of base. It takes the replaced file's owner,
// group, permission bits, access control list and kept attributes, or, for a new name, what > would
// give it. On Linux the new file has no name until it is complete, so a program ended part-way leaves
// nothing beside the file; elsewhere its name is removed on every signal that can be caught.
bool OutputFile::Platform::prepareReplacement()
{
    const int source = existing ? fd : Closed;
    fd = Closed;
    replaces = true;
    ownsFd = true;
    // A new name is made as > makes it (the mask, or the folder's default access control list, on 0666);
    // a replacement starts private and then takes the replaced file's bits.
    const mode_t mode = existing ? 0600 : 0666;
#ifdef O_TMPFILE
    fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
    while (fd == Closed) {
        // No unnamed files here (not Linux, or a file system without them): a named one beside the file.
        sideName = ::zentrax::cli::sideName(base);
        int number = 0;
        {
            // Made and given to the ending signals' handler with the signals held back, so that no signal
            // can end the program between the two and leave the file behind.
            const endingsignals::Held held;
            fd = openat(folder, sideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            number = errno;
            if (fd != Closed) {
                endingsignals::removeOnEnd(folder, sideName.c_str());
            }
        }
        if (fd == Closed && number != EEXIST) {
            sideName.clear();
            if (source != Closed) {
                close(source);
            }
            if (number == EACCES && existing) {
                error = std::string(std::strerror(number)) +
                        "; replacing it needs permission to write its folder: write it with > instead";
                return false;
            }
            return fail(number);
        }
    }
    if (!existing) {
        return true;
    }
    FileStatus made{};
    // what with "%s" where the system's reason goes.
    const auto refuse = [this, source](std::string_view what, int number) {
        close(source);
        const std::size_t at = what.find("%s");
        error = std::string(what.substr(0, at)) + std::strerror(number) + std::string(what.substr(at + 2));
        return false;
    };
    if (fstat(fd, &made) != 0) {
        return refuse("%s", errno);
    }
    // Owner and group first: changing them clears the set-user-ID and set-group-ID bits.
    if ((made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
        fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        return refuse("its owner and group cannot be kept (%s); write it with > instead", errno);
    }
    if (const int number = copyAttributes(source, fd); number != 0) {
        return refuse("its access control list and extended attributes cannot be kept (%s); write it with > "
                      "instead",
                      number);
    }
    // With an access control list, the group bits are its mask, which the list carried already.
    if (fchmod(fd, replaced.st_mode & 07777) != 0) {
        return refuse("%s", errno);
    }
    close(source);
    return true;
}

// Gives the unnamed new file name in folder, which must be free; false when the system will not.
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

// Whether base in folder is still the file that was opened to be replaced (not following a link).
bool OutputFile::Platform::nameStillLeadsToReplaced() const
{
    FileStatus now{};
    return fstatat(folder, base.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, replaced);
}

// The new file, complete and synced, takes base in folder: in place of the file that was opened there,
// or as a new name that nothing has taken meanwhile. The ending signals wait until it is done, so the
// name never stands for anything but the old file or the whole new one, and nothing is left beside it.
bool OutputFile::Platform::giveName()
{
    const endingsignals::Held held;
    const auto changed = [this] {
        error = "its name was given to another file while the result was written";
        return false;
    };
    if (!existing && sideName.empty()) {
        // Linking makes the name only where it is free.
        return linkUnder(base) || (errno == EEXIST ? changed() : fail(errno));
    }
    while (sideName.empty()) {
        const std::string name = ::zentrax::cli::sideName(base);
        if (linkUnder(name)) {
            sideName = name;
            endingsignals::removeOnEnd(folder, sideName.c_str());
        } else if (errno != EEXIST) {
            return fail(errno);
        }
    }
    if (!existing) {
        // The named new file takes the name only where it is free.
        if (linkat(folder, sideName.c_str(), folder, base.c_str(), 0) != 0) {
            return errno == EEXIST ? changed() : fail(errno);
        }
        unlinkat(folder, sideName.c_str(), 0);
    } else if (!nameStillLeadsToReplaced()) {
        return changed();
    } else if (renameat(folder, sideName.c_str(), folder, base.c_str()) != 0) {
        return fail(errno);
    }
    sideName.clear();
    endingsignals::keepOnEnd();
    return true;
}

void OutputFile::Platform::dropNewFile() noexcept
{
    if (!sideName.empty()) {
        const endingsignals::Held held; // the handler never looks for a name already removed
        unlinkat(folder, sideName.c_str(), 0);
        sideName.clear();
        endingsignals::keepOnEnd();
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
    if (!p.resolve(m_file.path())) {
        cancel(); // a refusal leaves nothing behind
        return false;
    }
    return true;
}

bool OutputFile::replaces() const noexcept
{
    return m_platform->replaces;
}

bool OutputFile::unnamed() const noexcept
{
    return m_platform->replaces && m_platform->sideName.empty();
}

std::size_t OutputFile::write(std::string_view bytes)
{
    Platform& p = *m_platform;
    if (p.emptyFirst && !bytes.empty()) {
        // A file written through a link of the kernel's is emptied as > empties it, but only once the
        // result begins, so that a refusal before leaves it as it was.
        if (ftruncate(p.fd, 0) != 0) {
            p.fail(errno);
            return 0;
        }
        p.emptyFirst = false;
    }
    std::string reason;
    const std::size_t written = standardstreams::write(p.fd, bytes, reason);
    if (written != bytes.size()) {
        p.error = reason;
    }
    return written;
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
    if (!p.giveName()) {
        return false;
    }
    close(p.fd);
    p.fd = Closed;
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

std::string OutputFile::errorString() const
{
    return m_platform->error;
}

} // namespace zentrax::cli
