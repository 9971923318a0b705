// SPDX-License-Identifier: MIT
// -o end to end, what it keeps and where it writes: symbolic links (followed when the user or root owns
// them, refused when another user does), the kernel's pseudo files written in place, a folder that
// cannot be written, the access control list and extended attributes the new file carries, a file
// system without them, and the ending signals around the moment the new file takes the name.
#include "tests/cli/clichild.h"
#include "tests/cli/outputfolder.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

constexpr const char* Strace = "/usr/bin/strace";
constexpr uid_t Someone = 64996; // another user, for links and folders that are not the test's own
constexpr int NotSetUp = 77;     // a shell's status when what the test needs could not be set up

// What encrypt writes for text with the password "pw".
std::string ciphertextOf(std::u16string_view text)
{
    return ciphertextFor(text, u"pw") + "\n";
}

const std::string& helloCiphertext()
{
    static const std::string text = ciphertextOf(u"Hello");
    return text;
}

// Runs program with arguments, "Hello" on standard input and the password "pw" unless noPassword.
ChildResult runWith(const std::string& program, std::vector<std::string> arguments, bool noPassword = false)
{
    ChildRun run;
    run.arguments = std::move(arguments);
    run.input = "Hello";
    if (!noPassword) {
        run.environment = {"ZENTRAX_PASSWORD=pw"};
    }
    // The leak check cannot run under a tracer; these options come before the test's own and win.
    run.environment.insert(run.environment.end(), {"ASAN_OPTIONS=detect_leaks=0", "LSAN_OPTIONS=detect_leaks=0"});
    return testing::runChild(program, run);
}

// The -o tests of this file, with the access control list tools.
class OutputFileKeeps : public testing::OutputFolder
{
protected:
    // The access control list of name as getfacl shows it, without the header.
    [[nodiscard]] std::string accessList(const std::string& name) const
    {
        ChildRun run;
        run.arguments = {"--omit-header", "--absolute-names", path(name)};
        return testing::runChild("/usr/bin/getfacl", run).out;
    }
    [[nodiscard]] static bool haveAclTools()
    {
        return std::filesystem::exists("/usr/bin/setfacl") && std::filesystem::exists("/usr/bin/getfacl");
    }
    void setAccessList(const std::string& entries, const std::string& name) const
    {
        ChildRun run;
        run.arguments = {"-m", entries, path(name)};
        const ChildResult r = testing::runChild("/usr/bin/setfacl", run);
        ASSERT_EQ(r.exitStatus, 0) << r.err;
    }
};

// ---- Symbolic links

// A link the user (or root) owns leads -o to its target, which is replaced in its own folder; the link
// stays a link, and a link to nothing makes its target only once the result is complete.
TEST_F(OutputFileKeeps, followsALinkOfItsOwnUserToReplaceTheTargetInItsFolder)
{
    struct Row
    {
        const char* what;
        std::string link;   // the name given to -o
        std::string target; // the file that takes the result
    };
    std::filesystem::create_directory(path("elsewhere"));
    std::filesystem::create_symlink("elsewhere/notes.hex", path("relative"));
    std::filesystem::create_symlink(path("elsewhere/notes.hex"), path("absolute"));
    std::filesystem::create_symlink("relative", path("chain"));
    std::filesystem::create_symlink("../elsewhere/new.hex", path("elsewhere/dangling"));
    const Row rows[] = {
        {"a relative link", "relative", "elsewhere/notes.hex"},
        {"an absolute link", "absolute", "elsewhere/notes.hex"},
        {"a link to a link", "chain", "elsewhere/notes.hex"},
        {"a link to nothing", "elsewhere/dangling", "elsewhere/new.hex"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("elsewhere/notes.hex", "the older file");
        std::filesystem::remove(path("elsewhere/new.hex"));
        const ChildResult r = runWith(Cli, {"encrypt", "-o", path(row.link)});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(content(row.target), helloCiphertext());
        EXPECT_TRUE(std::filesystem::is_symlink(path(row.link)));
        EXPECT_EQ(names("elsewhere").size(), row.target.ends_with("new.hex") ? 3U : 2U);
    }
}

// A link another user owns could have been put there a moment ago to lead anywhere: it is refused
// before the password is sought, and what it leads to stays as it was. No password source is given.
TEST_F(OutputFileKeeps, refusesALinkThatAnotherUserOwns)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a link to another owner, as this test needs";
    }
    write("target.hex", "the target");
    std::filesystem::create_symlink("target.hex", path("theirs"));
    ASSERT_EQ(lchown(path("theirs").c_str(), Someone, Someone), 0);
    const ChildResult r = runWith(Cli, {"encrypt", "-o", path("theirs")}, true);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "zentrax-cli: cannot write '" + path("theirs") +
                         "': it is a symbolic link that another user owns, which -o does not follow; name the file it "
                         "leads to instead\n");
    EXPECT_EQ(content("target.hex"), "the target");
    EXPECT_EQ(names(), (std::vector<std::string>{"target.hex", "theirs"}));
}

// Through a link to nothing, the target is not made before the first byte of the result: Ctrl-C at the
// prompt leaves no empty file behind.
TEST_F(OutputFileKeeps, throughALinkToNothingMakesNothingBeforeTheResult)
{
    std::filesystem::create_symlink("new.hex", path("link"));
    ChildRun run;
    run.arguments = {"encrypt", "-o", path("link")};
    run.input = "Hello";
    run.withTerminal = true;
    run.atPrompt = {SIGINT};
    const ChildResult r = testing::runChild(Cli, run);
    EXPECT_EQ(r.signalNumber, SIGINT) << r.err;
    EXPECT_EQ(names(), std::vector<std::string>{"link"});
}

// ---- Files of the kernel and folders that cannot be written

// A file of /proc is written in place, as > writes it: here the shell's own score for the out-of-memory
// killer, which the shell then reads back.
TEST_F(OutputFileKeeps, writesAFileOfProcInPlace)
{
    write("score.hex", ciphertextOf(u"500"));
    ChildRun run;
    run.arguments = {"-c", std::string(Cli) + " decrypt -o /proc/$$/oom_score_adj < " + path("score.hex") +
                               " && cat /proc/$$/oom_score_adj"};
    run.environment = {"ZENTRAX_PASSWORD=pw"};
    const ChildResult r = testing::runChild("/bin/sh", run);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "500\n");
}

// A file of /sys too: the loopback device's MTU, in a network namespace of the test's own.
TEST_F(OutputFileKeeps, writesAFileOfSysInPlace)
{
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/unshare")) {
        GTEST_SKIP() << "the test sets a device's MTU in a network namespace of its own, which needs root and unshare";
    }
    write("mtu.hex", ciphertextOf(u"1400"));
    ChildRun run;
    run.arguments = {"-n", "-m", "/bin/sh", "-c",
                     "mount -t sysfs sysfs /sys 2>&1 || exit " + std::to_string(NotSetUp) + "; " + std::string(Cli) +
                         " decrypt -o /sys/class/net/lo/mtu < " + path("mtu.hex") + " && cat /sys/class/net/lo/mtu"};
    run.environment = {"ZENTRAX_PASSWORD=pw"};
    const ChildResult r = testing::runChild("/usr/bin/unshare", run);
    if (r.exitStatus == NotSetUp || r.out.find("unshare:") != std::string::npos) {
        GTEST_SKIP() << "a sysfs of a network namespace's own cannot be mounted here: " << r.out << r.err;
    }
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "1400\n");
}

// A file its user may write in a folder the user may not: replacing it needs the folder, which the
// refusal says, with the way that works.
TEST_F(OutputFileKeeps, inAFolderThatCannotBeWrittenSaysReplacingNeedsIt)
{
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "the test runs the program as another user, which needs root and setpriv";
    }
    std::filesystem::permissions(path(""), std::filesystem::perms(0755));
    write("open.hex", "anyone's to write");
    ASSERT_EQ(chmod(path("open.hex").c_str(), 0666), 0);
    const auto asSomeone = [](std::vector<std::string> arguments) {
        std::vector<std::string> command = {"--reuid=" + std::to_string(Someone), "--regid=" + std::to_string(Someone),
                                            "--clear-groups", "--", Cli};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return runWith("/usr/bin/setpriv", command);
    };
    if (const ChildResult control = asSomeone({"--version"}); control.exitStatus != 0) {
        GTEST_SKIP() << "another user cannot run the program from this build folder: " << control.err;
    }
    const ChildResult r = asSomeone({"encrypt", "-o", path("open.hex")});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "zentrax-cli: cannot write '" + path("open.hex") +
                         "': Permission denied; replacing it needs permission to write its folder: write it with > "
                         "instead\n");
    EXPECT_EQ(content("open.hex"), "anyone's to write");
}

// ---- Access control lists and extended attributes

// The new file carries the access control list of the file it replaces (whose group bits are its mask,
// so the group gains nothing), the user's own attributes, and for root the trusted ones.
TEST_F(OutputFileKeeps, carriesTheAccessControlListAndAttributesOfTheReplacedFile)
{
    if (!haveAclTools()) {
        GTEST_SKIP() << "setfacl and getfacl (Debian's acl) are not installed";
    }
    write("plain.txt", "the older text");
    ASSERT_EQ(chmod(path("plain.txt").c_str(), 0600), 0);
    setAccessList("u:" + std::to_string(Someone) + ":r,g::-,m::r", "plain.txt");
    const std::string note = "kept";
    ASSERT_EQ(setxattr(path("plain.txt").c_str(), "user.note", note.data(), note.size(), 0), 0);
    const bool trusted = geteuid() == 0 && setxattr(path("plain.txt").c_str(), "trusted.note", "t", 1, 0) == 0;
    const std::string list = accessList("plain.txt");
    ASSERT_NE(list.find("user:" + std::to_string(Someone) + ":r--"), std::string::npos) << list;
    struct stat before = {};
    ASSERT_EQ(stat(path("plain.txt").c_str(), &before), 0);

    write("plain.hex", ciphertextOf(u"new text"));
    ChildRun run;
    run.arguments = {"-c", std::string(Cli) + " decrypt -o " + path("plain.txt") + " < " + path("plain.hex")};
    run.environment = {"ZENTRAX_PASSWORD=pw"};
    const ChildResult r = testing::runChild("/bin/sh", run);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(content("plain.txt"), "new text");
    EXPECT_EQ(accessList("plain.txt"), list);
    struct stat after = {};
    ASSERT_EQ(stat(path("plain.txt").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    char value[16] = {};
    EXPECT_EQ(getxattr(path("plain.txt").c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), note);
    if (trusted) {
        EXPECT_EQ(getxattr(path("plain.txt").c_str(), "trusted.note", value, sizeof value), 1);
    }
}

// A file without a list of its own does not gain its folder's default list when it is replaced; a new
// name gains it, as > would give it.
TEST_F(OutputFileKeeps, givesTheFoldersDefaultListOnlyToANewName)
{
    if (!haveAclTools()) {
        GTEST_SKIP() << "setfacl and getfacl (Debian's acl) are not installed";
    }
    write("old.hex", "made before the default");
    ASSERT_EQ(chmod(path("old.hex").c_str(), 0640), 0);
    const std::string plain = accessList("old.hex");
    setAccessList("d:u:" + std::to_string(Someone) + ":rw", "");
    const std::string someone = "user:" + std::to_string(Someone) + ":rw-";
    for (const char* name : {"old.hex", "new.hex"}) {
        const ChildResult r = runWith(Cli, {"encrypt", "-o", path(name)});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(content(name), helloCiphertext());
    }
    EXPECT_EQ(accessList("old.hex"), plain);
    EXPECT_NE(accessList("new.hex").find(someone), std::string::npos) << accessList("new.hex");
}

// Where the list or an attribute cannot be given to the new file, the output is refused before the
// password is sought (no source is given) and the file is left as it was. The system's refusal is
// injected into the call that sets an attribute.
TEST_F(OutputFileKeeps, whoseAttributesCannotBeKeptIsRefusedBeforeTheInput)
{
    if (!std::filesystem::exists(Strace)) {
        GTEST_SKIP() << "strace, which makes the system refuse the attribute, is not installed";
    }
    write("noted.hex", "the older file");
    ASSERT_EQ(setxattr(path("noted.hex").c_str(), "user.note", "kept", 4, 0), 0);
    const ChildResult r = runWith(Strace,
                                  {"-f", "-qq", "-o", "/dev/null", "-e", "inject=fsetxattr:error=EOPNOTSUPP", Cli,
                                   "encrypt", "-o", path("noted.hex")},
                                  true);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "zentrax-cli: cannot write '" + path("noted.hex") +
                         "': its access control list and extended attributes cannot be kept (Operation not "
                         "supported); write it with > instead\n");
    EXPECT_EQ(content("noted.hex"), "the older file");
    EXPECT_EQ(names(), std::vector<std::string>{"noted.hex"});
}

// Runs shell in a mount namespace of its own with folder a ramfs, a file system that holds no access
// control list and no extended attribute; nullopt, with the reason in why, where that cannot be done.
std::optional<ChildResult> runOnRamfs(const std::string& folder, const std::string& shell, std::string& why)
{
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/unshare")) {
        why = "mounting a ramfs in a namespace of the test's own needs root and unshare";
        return std::nullopt;
    }
    ChildRun run;
    run.arguments = {"-m", "/bin/sh", "-c",
                     "mount -t ramfs ramfs " + folder + " 2>&1 || exit " + std::to_string(NotSetUp) + "; " + shell};
    run.input = "Hello";
    run.environment = {"ZENTRAX_PASSWORD=pw"};
    const ChildResult r = testing::runChild("/usr/bin/unshare", run);
    if (r.exitStatus == NotSetUp || r.err.find("unshare:") != std::string::npos) {
        why = "a ramfs cannot be mounted here: " + r.out + r.err;
        return std::nullopt;
    }
    return r;
}

// On a file system without lists and attributes there is nothing to keep, and nothing is refused.
TEST_F(OutputFileKeeps, onAFileSystemWithoutAttributesReplacesTheFile)
{
    std::filesystem::create_directory(path("ram"));
    const std::string file = path("ram") + "/notes.hex";
    std::string why;
    const std::optional<ChildResult> r =
        runOnRamfs(path("ram"),
                   "echo old > " + file + " && chmod 640 " + file + " && " + std::string(Cli) + " encrypt -o " + file +
                       " && stat -c %a " + file + " && cat " + file + " && ls " + path("ram"),
                   why);
    if (!r) {
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(r->exitStatus, 0) << r->err;
    EXPECT_EQ(r->out, "640\n" + helloCiphertext() + "notes.hex\n");
}

// ---- Ending signals at the moment the new file takes the name

// A signal that comes while the new file is linked and renamed onto the name waits until that is done:
// the program then ends by it with the name holding the whole result and nothing beside it. strace
// delivers the signal as the program enters each call.
TEST_F(OutputFileKeeps, anEndingSignalWaitsUntilTheNewFileHasTheName)
{
    if (!std::filesystem::exists(Strace)) {
        GTEST_SKIP() << "strace, which delivers the signal, is not installed";
    }
    for (const char* call : {"linkat", "renameat"}) {
        SCOPED_TRACE(call);
        write("notes.hex", "the older file");
        const ChildResult r = runWith(Strace, {"-f", "-qq", "-o", "/dev/null", "-P", path(""), "-e",
                                               "inject=" + std::string(call) + ":signal=SIGTERM:when=1", Cli, "encrypt",
                                               "-o", path("notes.hex")});
        EXPECT_EQ(r.signalNumber, SIGTERM) << r.exitStatus << " " << r.err;
        EXPECT_EQ(content("notes.hex"), helloCiphertext());
        EXPECT_EQ(names(), std::vector<std::string>{"notes.hex"});
    }
}

// The program strace started, the first child of pid; 0 while there is none.
pid_t firstChildOf(int pid)
{
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = 0;
    children >> child;
    return child;
}

// Where the new file has a name from the start (the system refused an unnamed one), a signal that ends
// the program removes it, at the prompt (whose handler gives the terminal back too) or while the input
// is read: FILE is left as it was with nothing beside it.
TEST_F(OutputFileKeeps, aNamedNewFileIsRemovedWhenASignalEndsTheProgram)
{
    if (!std::filesystem::exists(Strace)) {
        GTEST_SKIP() << "strace, which makes the system refuse an unnamed file, is not installed";
    }
    struct Row
    {
        int signalNumber;
        bool atPrompt; // else while the input is read
    };
    for (const Row row : {Row{SIGINT, true}, Row{SIGTERM, true}, Row{SIGHUP, true}, Row{SIGTERM, false}}) {
        SCOPED_TRACE(::testing::Message() << row.signalNumber << (row.atPrompt ? " at the prompt" : " reading"));
        write("notes.hex", "the older file");
        ChildRun run;
        const std::string trace = std::filesystem::path(path("")).parent_path().string() + ".trace";
        // The third call in the folder is the one that would make the file without a name.
        run.arguments = {"-f", "-qq",
                         "-o", trace,
                         "-P", path(""),
                         "-e", "trace=openat",
                         "-e", "inject=openat:error=EOPNOTSUPP:when=3",
                         Cli,  "encrypt",
                         "-o", path("notes.hex")};
        run.input = "Hello";
        run.environment = {"ASAN_OPTIONS=detect_leaks=0", "LSAN_OPTIONS=detect_leaks=0"};
        if (row.atPrompt) {
            run.withTerminal = true;
            run.atPrompt = {row.signalNumber};
        } else {
            run.environment.push_back("ZENTRAX_PASSWORD=pw");
            run.whileRunning = [&row, this](int pid) {
                const pid_t program = firstChildOf(pid);
                const bool named = names().size() == 2; // the new file is there: the input is being read
                return program != 0 && named && kill(program, row.signalNumber) == 0;
            };
        }
        const ChildResult r = testing::runChild(Strace, run);
        EXPECT_EQ(r.signalNumber, row.signalNumber) << r.exitStatus << " " << r.err;
        EXPECT_EQ(content("notes.hex"), "the older file");
        EXPECT_EQ(names(), std::vector<std::string>{"notes.hex"});
        std::ifstream calls(trace);
        const std::string traced{std::istreambuf_iterator<char>(calls), std::istreambuf_iterator<char>()};
        std::filesystem::remove(trace);
        EXPECT_NE(traced.find("O_TMPFILE, 0600) = -1 EOPNOTSUPP (Operation not supported) (INJECTED)"),
                  std::string::npos)
            << traced;
        EXPECT_NE(traced.find("O_CREAT|O_EXCL"), std::string::npos) << traced;
    }
}

} // namespace
} // namespace zentrax
