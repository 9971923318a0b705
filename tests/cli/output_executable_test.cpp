// SPDX-License-Identifier: MIT
// zentrax-cli's output end to end: the file of -o, which takes the place of its name only once complete,
// and a standard output that is closed, cut short or full.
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
#include <unistd.h>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

// ---- Output: -o FILE takes the place of FILE only once complete; a write that fails says so

using OutputFile = testing::OutputFolder;

// Runs zentrax-cli from a shell with the password "pw": commandLine is its arguments and the shell's
// redirections of its standard streams, so that it finds them as a user's redirections leave them;
// shellFirst is run by the shell before.
ChildResult runCliInShell(const std::string& commandLine, std::string input, const std::string& shellFirst = "")
{
    ChildRun run;
    run.arguments = {"-c", shellFirst + "exec " + std::string(Cli) + " " + commandLine};
    run.input = std::move(input);
    run.environment = {passwordVariable("pw")};
    return testing::runChild("/bin/sh", run);
}

// zentrax-cli under a limit on the size of the files it writes, past which a write fails (the signal
// the limit sends is ignored, so the write returns the error instead).
ChildResult runCliWithFileLimit(const std::string& commandLine, std::string input)
{
    return runCliInShell(commandLine, std::move(input), "trap '' XFSZ; ulimit -f 64; ");
}

const std::string& longText()
{
    static const std::string text(300'000, 'z'); // 1.2 MB of digits: past the limit and several pieces
    return text;
}

TEST_F(OutputFile, receivesTheResultInPlaceOfStandardOutput)
{
    write("notes.hex", "an older file");
    const ChildResult encrypted = runCli({"encrypt", "-o", path("notes.hex")}, "Hello", {passwordVariable("pw")});
    EXPECT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, "");
    EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");

    const ChildResult decrypted =
        runCli({"decrypt", "--output", path("notes.txt")}, content("notes.hex"), {passwordVariable("pw")});
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "");
    EXPECT_EQ(content("notes.txt"), "Hello");
    EXPECT_EQ(names(), (std::vector<std::string>{"notes.hex", "notes.txt"}));

    // A text long enough to be written in many pieces, as UTF-8 and as UTF-16LE.
    std::u16string text;
    for (int i = 0; i < 200000; ++i) {
        text += i % 7 == 0 ? u"\U0001F600" : i % 5 == 0 ? u"\u00E9" : u"z";
    }
    const std::string digits = ciphertextFor(text, u"pw");
    EXPECT_EQ(runCli({"decrypt", "-o", path("long.txt")}, digits, {passwordVariable("pw")}).exitStatus, 0);
    EXPECT_TRUE(content("long.txt") == *utf8Of(text));
    EXPECT_EQ(runCli({"decrypt", "--utf16le", "-o", path("long.txt")}, digits, {passwordVariable("pw")}).exitStatus, 0);
    EXPECT_TRUE(content("long.txt") == utf16leOf(text));
}

TEST_F(OutputFile, isLeftAsItWasWhenTheCommandFails)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        int status;
    };
    const std::string ciphertext = ciphertextFor(u"Hello", u"pw");
    // Decrypt writes a long text into the unnamed new file as it reads; what is refused only at the end
    // leaves the file as it was all the same.
    const std::u16string text(300000, u'a');
    const std::string longCiphertext = ciphertextFor(text, u"pw");
    const Row rows[] = {
        {"wrong password", {"decrypt", "-o", path("notes.txt")}, ciphertextFor(u"Hello", u"other"), 1},
        {"malformed digits", {"decrypt", "-o", path("notes.txt")}, ciphertext + "x", 2},
        {"a long text's wrong password", {"decrypt", "-o", path("notes.txt")}, ciphertextFor(text, u"other"), 1},
        {"a letter after a long text", {"decrypt", "-o", path("notes.txt")}, longCiphertext + "x", 2},
        {"a long text's last digit lost",
         {"decrypt", "-o", path("notes.txt")},
         longCiphertext.substr(0, longCiphertext.size() - 1),
         2},
        {"a long text's last block lost",
         {"decrypt", "-o", path("notes.txt")},
         longCiphertext.substr(0, longCiphertext.size() - 64),
         1},
        {"an unpaired surrogate at a long text's end",
         {"decrypt", "-o", path("notes.txt")},
         ciphertextFor(text + u'\xD800', u"pw"),
         2},
        {"empty input", {"encrypt", "-o", path("notes.txt")}, "", 2},
        {"unknown option", {"encrypt", "-o", path("notes.txt"), "--bogus"}, "Hello", 2},
    };
    for (const Row& row : rows) {
        write("notes.txt", "the only copy");
        const ChildResult r = runCli(row.arguments, row.input, {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, row.status) << row.what << ": " << r.err;
        EXPECT_EQ(content("notes.txt"), "the only copy") << row.what;
        EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"}) << row.what;
    }

    // A write that fails part-way through the result.
    write("notes.txt", "the only copy");
    const ChildResult cut = runCliWithFileLimit("encrypt -o " + path("notes.txt"), longText());
    EXPECT_EQ(cut.exitStatus, 2);
    EXPECT_NE(cut.err.find("cannot write '" + path("notes.txt") + "'"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("it was left as it was"), std::string::npos) << cut.err;
    EXPECT_EQ(content("notes.txt"), "the only copy");
    EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"});
}

// Past a file-size limit the system sends SIGXFSZ, whose default is to end the program half-way; the
// program ignores it, so the write fails as on a full disk, with status 2 and its line.
TEST_F(OutputFile, pastAFileSizeLimitEndsWithStatus2AndSaysSo)
{
    struct Row
    {
        const char* what;
        std::string redirection;
        std::string says;
        bool partial; // notes.hex holds the start of the result, else it is as it was
    };
    const Row rows[] = {
        {"standard output", "> " + path("notes.hex"), "the output is incomplete", true},
        {"-o", "-o " + path("notes.hex"), "it was left as it was", false},
    };
    const std::string ciphertext = ciphertextFor(std::u16string(longText().begin(), longText().end()), u"pw");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("notes.hex", "the only copy");
        ChildRun run;
        run.arguments = {"-c", "ulimit -f 64; exec " + std::string(Cli) + " encrypt " + row.redirection};
        run.input = longText();
        run.environment = {passwordVariable("pw")};
        const ChildResult r = testing::runChild("/bin/sh", run);
        EXPECT_EQ(r.exitStatus, 2) << "signal " << r.signalNumber << ": " << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        const std::string left = content("notes.hex");
        if (row.partial) {
            EXPECT_TRUE(!left.empty() && left.size() < ciphertext.size() && ciphertext.starts_with(left));
        } else {
            EXPECT_EQ(left, "the only copy");
        }
    }
}

// A name that is not a file is written directly: a file renamed onto it would take its place.
TEST_F(OutputFile, thatIsAPipeIsWrittenToAndStaysAPipe)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    ChildRun run;
    // The command reads the shell's standard input (fd 3), which a job in the background would not.
    run.arguments = {"-c", "exec 3<&0; " + std::string(Cli) + " encrypt -o " + path("pipe") + " <&3 & cat " +
                               path("pipe") + "; wait $!"};
    run.input = "Hello";
    run.environment = {passwordVariable("pw")};
    const ChildResult r = testing::runChild("/bin/sh", run);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, ciphertextFor(u"Hello", u"pw") + "\n");
    EXPECT_TRUE(std::filesystem::is_fifo(path("pipe")));
    EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

// Exit status of a shell that could not set up what a test needs (a mount), as the test's reason to skip.
constexpr int NotSetUp = 77;

// Runs commandLine with folder a read-only file system of its own holding the file "f" (which holds
// "old"), in a mount namespace of its own so that nothing outside sees it; nullopt when this system does
// not let the test mount (not root, or no namespaces), with the reason in why.
std::optional<ChildResult> runCliOnReadOnlyFolder(const std::string& folder, const std::string& commandLine,
                                                  std::string& why)
{
    if (!std::filesystem::exists("/usr/bin/unshare")) {
        why = "there is no unshare to mount in a namespace of the test's own";
        return std::nullopt;
    }
    ChildRun run;
    run.arguments = {"-m", "/bin/sh", "-c",
                     "{ mount -t tmpfs tmpfs " + folder + " && echo old > " + folder + "/f && mount -o remount,ro " +
                         folder + "; } 2>&1 || exit " + std::to_string(NotSetUp) + "; exec " + std::string(Cli) + " " +
                         commandLine};
    run.input = "Hello";
    const ChildResult r = testing::runChild("/usr/bin/unshare", run);
    if (r.exitStatus == NotSetUp || r.exitStatus == 127 || r.exitStatus == 1) {
        why = "mounting a read-only file system is not allowed here: " + r.out + r.err;
        return std::nullopt;
    }
    return r;
}

// Every output that cannot be used is refused before the password is sought and the input read. No
// password source is given at all: a refusal that names the password would mean the output came second.
TEST_F(OutputFile, thatCannotBeUsedIsRefusedBeforeThePasswordIsSought)
{
    struct Row
    {
        const char* what;
        std::string name;
        std::string says;
    };
    std::filesystem::create_symlink("loop", path("loop"));
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_symlink("folder/", path("to-folder"));
    const Row rows[] = {
        {"an empty name", "", "No such file or directory"},
        {"a folder that does not exist", path("missing/notes.hex"), "No such file or directory"},
        {"a folder", path(""), "Is a directory"},
        {"a symbolic link whose text ends in a slash", path("to-folder"), "Is a directory"},
        {"a loop of symbolic links", path("loop"), "Too many levels of symbolic links"},
        // Held open for writing, the pipe would never end.
        {"the pipe standard input is read from", "/dev/stdin", "it is standard input, which is read first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ChildResult r = runCli({"encrypt", "-o", row.name}, "Hello");
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "zentrax-cli: cannot write '" + row.name + "': " + row.says + "\n");
    }
    // As the shell refuses the loop: it stays what it was, and no file takes its name.
    EXPECT_TRUE(std::filesystem::is_symlink(path("loop")));
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "loop", "to-folder"}));
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));

    // A read-only file system stops root too, which file permissions do not.
    std::filesystem::create_directory(path("ro"));
    for (const std::string name : {"f", "new.hex"}) {
        SCOPED_TRACE(name);
        std::string why;
        const std::string file = path("ro") + "/" + name;
        const std::optional<ChildResult> r = runCliOnReadOnlyFolder(path("ro"), "encrypt -o " + file, why);
        if (!r) {
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(r->exitStatus, 2);
        EXPECT_EQ(r->err, "zentrax-cli: cannot write '" + file + "': Read-only file system\n");
    }
}

// A name that leads to a file a standard stream holds open is written through that stream, appending
// where the shell opened it to append: replacing the file would leave the stream writing into a file
// without a name, and the lines before lost. Each spelling of the stream, and the stream as its file.
TEST_F(OutputFile, thatAStandardStreamHoldsIsWrittenThroughTheStream)
{
    struct Row
    {
        const char* name;
        const char* redirection;
    };
    const Row rows[] = {
        {"/dev/stdout", ">>"},  {"/dev/fd/1", ">>"},  {"/proc/self/fd/1", ">>"},
        {"/dev/stderr", "2>>"}, {"/dev/fd/2", "2>>"}, {"log.txt", ">>"},
    };
    const std::string ciphertext = ciphertextFor(u"Hello", u"pw") + "\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write("log.txt", "earlier lines\n");
        struct stat before = {};
        ASSERT_EQ(stat(path("log.txt").c_str(), &before), 0);
        const std::string name = row.name[0] == '/' ? row.name : path(row.name);
        const ChildResult r =
            runCliInShell("encrypt -o " + name + " " + row.redirection + " " + path("log.txt"), "Hello");
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(content("log.txt"), "earlier lines\n" + ciphertext);
        struct stat after = {};
        ASSERT_EQ(stat(path("log.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not one renamed onto its name
        EXPECT_EQ(names(), std::vector<std::string>{"log.txt"});
    }
}

// A link of the kernel's own to a file the program holds open on no standard stream (/proc/self/fd/3)
// reaches that file in place, as > does, emptied only once the result begins: a refusal before then
// leaves it as it was.
TEST_F(OutputFile, thatAKernelLinkLeadsToIsWrittenInPlaceOnceTheResultBegins)
{
    const std::string older = "an older file, longer than the result: " + std::string(100, 'x');
    write("notes.hex", older);
    struct stat before = {};
    ASSERT_EQ(stat(path("notes.hex").c_str(), &before), 0);
    const std::string commandLine = "encrypt -o /proc/self/fd/3 3<>" + path("notes.hex");

    const ChildResult refused = runCliInShell(commandLine, "");
    EXPECT_EQ(refused.exitStatus, 2) << refused.err;
    EXPECT_EQ(content("notes.hex"), older);

    const ChildResult r = runCliInShell(commandLine, "Hello");
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");
    struct stat after = {};
    ASSERT_EQ(stat(path("notes.hex").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not one renamed onto its name
    EXPECT_EQ(names(), std::vector<std::string>{"notes.hex"});
}

// The name is given to the system as the bytes of the command line: two names that are not UTF-8 and
// differ in one byte are two files.
TEST_F(OutputFile, namesThatAreNotUtf8AreTheirOwnBytes)
{
    const std::string first = "a\xE9.hex";
    const std::string second = "a\xE8.hex";
    EXPECT_EQ(runCli({"encrypt", "-o", path(first)}, "first", {passwordVariable("pw")}).exitStatus, 0);
    EXPECT_EQ(runCli({"encrypt", "-o", path(second)}, "second", {passwordVariable("pw")}).exitStatus, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(content(first), ciphertextFor(u"first", u"pw") + "\n");
    EXPECT_EQ(content(second), ciphertextFor(u"second", u"pw") + "\n");
    // Every spelling of the option: the value is read from where the parser takes it.
    for (const std::vector<std::string>& spelling : {std::vector<std::string>{"--output", path(second)},
                                                     {"--output=" + path(second)},
                                                     {"-o" + path(second)},
                                                     {"-o=" + path(second)}}) {
        std::vector<std::string> arguments{"encrypt"};
        arguments.insert(arguments.end(), spelling.begin(), spelling.end());
        const ChildResult r = runCli(arguments, "again", {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, 0) << spelling[0] << ": " << r.err;
        EXPECT_EQ(content(second), ciphertextFor(u"again", u"pw") + "\n") << spelling[0];
        EXPECT_EQ(names().size(), 2U) << spelling[0];
        write(second, "");
    }
}

// The file that is replaced keeps what > keeps: its owner, its group and its permission bits, even those
// that forbid its owner to write (root may still).
TEST_F(OutputFile, keepsTheOwnerGroupAndPermissionsOfTheFileItReplaces)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another owner, as this test needs";
    }
    struct Row
    {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    const Row rows[] = {{0444, 0, 0}, {0000, 0, 0}, {0640, 65534, 65534}, {04755, 65534, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::oct << row.mode);
        write("notes.hex", "an older file");
        ASSERT_EQ(chown(path("notes.hex").c_str(), row.owner, row.group), 0);
        ASSERT_EQ(chmod(path("notes.hex").c_str(), row.mode), 0);
        const ChildResult r = runCli({"encrypt", "-o", path("notes.hex")}, "Hello", {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");
        struct stat after = {};
        ASSERT_EQ(stat(path("notes.hex").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, row.mode);
        EXPECT_EQ(after.st_uid, row.owner);
        EXPECT_EQ(after.st_gid, row.group);
    }
}

// The data reaches the disk before the new file takes the name, and the name itself after, so after a
// power loss the name holds either the old file or the whole new one. Seen in the system calls.
TEST_F(OutputFile, isSyncedBeforeItTakesTheNameAndItsFolderAfter)
{
    if (!std::filesystem::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace, which shows the system calls, is not installed";
    }
    write("notes.hex", "an older file");
    const std::string trace =
        std::filesystem::temp_directory_path() / ("zentrax-cli-trace-" + std::to_string(getpid()));
    ChildRun run;
    run.arguments = {"-f",
                     "-y",
                     "-qq",
                     "-e",
                     "trace=fsync,fdatasync,rename,renameat,renameat2",
                     "-o",
                     trace,
                     Cli,
                     "encrypt",
                     "-o",
                     path("notes.hex")};
    run.input = "Hello";
    // The leak check cannot run under a tracer; these options come before the test's own and win.
    run.environment = {passwordVariable("pw"), "ASAN_OPTIONS=detect_leaks=0", "LSAN_OPTIONS=detect_leaks=0"};
    const ChildResult r = testing::runChild("/usr/bin/strace", run);
    std::ifstream file(trace);
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);) {
        calls.push_back(line.substr(line.find_first_not_of(' ', line.find(' ')))); // after the process id
    }
    std::filesystem::remove(trace);
    if (calls.empty()) {
        GTEST_SKIP() << "this system does not let strace trace the program: " << r.err;
    }
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");
    const auto renamed = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.starts_with("rename") && call.find("notes.hex\")") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << ::testing::PrintToString(calls);
    const auto isSyncOf = [](const std::string& what) {
        return [what](const std::string& call) {
            const bool sync = call.starts_with("fsync(") || call.starts_with("fdatasync(");
            return sync && call.find(what) != std::string::npos;
        };
    };
    const std::filesystem::path folder = std::filesystem::path(path("notes.hex")).parent_path();
    EXPECT_NE(std::find_if(calls.begin(), renamed, isSyncOf("<" + folder.string() + "/")), renamed)
        << "the data first: " << ::testing::PrintToString(calls);
    EXPECT_NE(std::find_if(renamed, calls.end(), isSyncOf("<" + folder.string() + ">")), calls.end())
        << "the folder after: " << ::testing::PrintToString(calls);
}

// A user other than root, whom file permissions stop, as the tests that need one run the program.
constexpr uid_t Member = 64999;
constexpr gid_t Shared = 64998; // a group Member is in

// Runs zentrax-cli as Member, in the group Shared too, with the password "pw"; nullopt, with the reason
// in why, where that cannot be done (not root, no setpriv, a build folder Member cannot enter).
std::optional<ChildResult> runCliAsMember(const std::vector<std::string>& arguments, const std::string& input,
                                          std::string& why)
{
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
        why = "the test runs the program as another user, which needs root and setpriv";
        return std::nullopt;
    }
    const auto run = [](const std::vector<std::string>& after, const std::string& bytes) {
        ChildRun child;
        child.arguments = {"--reuid=" + std::to_string(Member), "--regid=" + std::to_string(Member),
                           "--groups=" + std::to_string(Shared), "--", Cli};
        child.arguments.insert(child.arguments.end(), after.begin(), after.end());
        child.input = bytes;
        child.environment = {passwordVariable("pw")};
        return testing::runChild("/usr/bin/setpriv", child);
    };
    if (const ChildResult control = run({"--version"}, ""); control.exitStatus != 0) {
        why = "another user cannot run the program from this build folder: " + control.err;
        return std::nullopt;
    }
    return run(arguments, input);
}

// A member of a file's group may write it, but not give a new file its owner: the output is refused
// before the input is read, and the file stays its owner's, as it was.
TEST_F(OutputFile, whoseOwnerCannotBeKeptIsRefusedAndLeftAsItWas)
{
    std::string why;
    const auto asMember = [&why](const std::vector<std::string>& arguments) {
        return runCliAsMember(arguments, "Hello", why);
    };
    if (!asMember({"--version"})) {
        GTEST_SKIP() << why;
    }
    // The folder lets the member make files; the file is another user's, shared with the group.
    std::filesystem::permissions(path(""), std::filesystem::perms::all);
    write("shared.hex", "the owner's copy");
    ASSERT_EQ(chown(path("shared.hex").c_str(), 65534, Shared), 0);
    ASSERT_EQ(chmod(path("shared.hex").c_str(), 0660), 0);
    const ChildResult r = *asMember({"encrypt", "-o", path("shared.hex")});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("cannot write '" + path("shared.hex") + "': its owner and group cannot be kept"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(content("shared.hex"), "the owner's copy");
    struct stat after = {};
    ASSERT_EQ(stat(path("shared.hex").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534U);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.hex"});
}

// A folder its user may write but not read (mode 0333) takes a new file as > gives one, also through a
// symbolic link to nothing there; and a result refused after the link's target was made leaves nothing.
TEST_F(OutputFile, inAFolderThatCannotBeReadIsWrittenAsByTheShell)
{
    struct Row
    {
        const char* what;
        std::string name; // in the test's folder
        std::string input;
        int status;
        std::string err;               // a part of standard error; empty: it is empty
        std::vector<std::string> left; // the files in the folder "drop" afterwards
    };
    const std::string ciphertext = ciphertextFor(u"Hello", u"pw") + "\n";
    const Row rows[] = {
        {"a new file", "drop/new.hex", "Hello", 0, "", {"new.hex"}},
        {"a link to nothing", "link", "Hello", 0, "", {"new.hex"}},
        {"a link to nothing, the input refused", "link", "", 2, "standard input is empty", {}},
    };
    std::filesystem::create_directory(path("drop"));
    ASSERT_EQ(chmod(path("drop").c_str(), 0333), 0);
    std::filesystem::create_symlink("drop/new.hex", path("link"));
    std::string why;
    if (!runCliAsMember({"--version"}, "", why)) {
        GTEST_SKIP() << why;
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ChildResult r = *runCliAsMember({"encrypt", "-o", path(row.name)}, row.input, why);
        EXPECT_EQ(r.exitStatus, row.status) << r.err;
        if (row.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(path("drop"))) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, row.left);
        if (row.status == 0) {
            EXPECT_EQ(content("drop/new.hex"), ciphertext);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
        std::filesystem::remove(path("drop/new.hex"));
    }
}

TEST_F(OutputFile, standardOutputCutShortSaysTheOutputIsIncomplete)
{
    const ChildResult cut = runCliWithFileLimit("encrypt > " + path("notes.hex"), longText());
    EXPECT_EQ(cut.exitStatus, 2);
    EXPECT_NE(cut.err.find("cannot write standard output: "), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("the output is incomplete"), std::string::npos) << cut.err;
    const std::string written = content("notes.hex");
    EXPECT_GT(written.size(), 0U);
    EXPECT_LT(written.size(), 2 * longText().size());

    ChildRun full;
    full.arguments = {"-c", "exec " + std::string(Cli) + " encrypt > /dev/full"};
    full.input = "Hello";
    full.environment = {passwordVariable("pw")};
    const ChildResult none = testing::runChild("/bin/sh", full);
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_NE(none.err.find("cannot write standard output: "), std::string::npos) << none.err;
    EXPECT_EQ(none.err.find("incomplete"), std::string::npos) << none.err;
}

// A standard stream closed at the start (">&-", "2>&-") keeps its number, so the files the program opens
// later (Qt's own among them) do not take it: the result meant for a closed standard output is refused
// with the reason a closed stream gives, whatever its size, instead of going into one of those files.
// So is -o naming a closed stream (as the shell refuses "> /dev/stdout" there), before the password is
// sought and the input read; /dev/null itself is still /dev/null.
TEST(ClosedStandardStream, refusesTheResultWithBadFileDescriptor)
{
    struct Row
    {
        const char* what;
        std::string commandLine;
        std::string input;
        int status;
        std::string out;
        std::string err;
        std::string shellFirst = "";
    };
    const std::string closedOutput = "zentrax-cli: cannot write standard output: Bad file descriptor\n";
    const auto closedName = [](const std::string& name) {
        return "zentrax-cli: cannot write '" + name + "': Bad file descriptor\n";
    };
    // Eight bytes, the unit in which a write to an event descriptor succeeds.
    const std::string eightBytes = ciphertextFor(u"12345678", u"pw") + "\n";
    const Row rows[] = {
        {"decrypt of eight bytes", "decrypt >&-", eightBytes, 2, "", closedOutput},
        {"decrypt of five bytes", "decrypt >&-", ciphertextFor(u"Hello", u"pw"), 2, "", closedOutput},
        {"encrypt", "encrypt >&-", "Hello", 2, "", closedOutput},
        {"help", "--help >&-", "", 2, "", closedOutput},
        {"standard error closed", "decrypt 2>&-", eightBytes, 0, "12345678", ""},
        {"both closed", "decrypt >&- 2>&-", eightBytes, 2, "", ""},
        {"encrypt -o /dev/stdout", "encrypt -o /dev/stdout >&-", "Hello", 2, "", closedName("/dev/stdout")},
        {"decrypt -o /dev/stdout", "decrypt -o /dev/stdout >&-", eightBytes, 2, "", closedName("/dev/stdout")},
        {"encrypt -o /proc/self/fd/1", "encrypt -o /proc/self/fd/1 >&-", "Hello", 2, "", closedName("/proc/self/fd/1")},
        {"encrypt -o /dev/fd/2", "encrypt -o /dev/fd/2 2>&-", "Hello", 2, "", ""},
        {"encrypt -o /dev/stderr", "encrypt -o /dev/stderr 2>&-", "Hello", 2, "", ""},
        {"-o /dev/stdout before the password and the input", "encrypt -o /dev/stdout >&-", "", 2, "",
         closedName("/dev/stdout"), "unset ZENTRAX_PASSWORD; "},
        {"-o /dev/null", "encrypt -o /dev/null >&-", "Hello", 0, "", ""},
        {"-o /dev/null, both closed", "decrypt -o /dev/null >&- 2>&-", eightBytes, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ChildResult r = runCliInShell(row.commandLine, row.input, row.shellFirst);
        EXPECT_EQ(r.exitStatus, row.status) << r.err;
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
}

} // namespace
} // namespace zentrax
