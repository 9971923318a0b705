// SPDX-License-Identifier: MIT
// -o against another user who may write in the folder of the output and exchanges names there while
// zentrax-cli runs: the exchange of the output's name with a symbolic link to a file elsewhere, and of a
// folder of the path with one that holds such a link. Each step of the program that resolves or
// replaces a name is slowed by strace, and the other user's exchange follows the program's own opening
// of the file at once, so the exchange lands inside every window. Whatever it lands on, the file
// elsewhere (the decoy) is never written, replaced or given another owner or mode.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

constexpr const char* Swapper = ZENTRAX_NAME_SWAPPER;
constexpr uid_t Other = 64997; // the user who exchanges the names
constexpr const char* Strace = "/usr/bin/strace";
constexpr const char* Setpriv = "/usr/bin/setpriv";

// Trials of each race in the suite; ZENTRAX_RACE_TRIALS sets another count.
int trialCount()
{
    const char* set = std::getenv("ZENTRAX_RACE_TRIALS");
    return set != nullptr ? std::max(1, std::atoi(set)) : 12;
}

std::string contentOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What shows that a file was touched: its inode, owner, mode, times and bytes.
struct Fingerprint
{
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    timespec modified{};
    timespec changed{};
    std::string bytes;

    static Fingerprint of(const std::filesystem::path& path)
    {
        struct stat s = {};
        Fingerprint f;
        if (lstat(path.c_str(), &s) == 0) {
            f = {s.st_dev, s.st_ino, s.st_uid, s.st_gid, s.st_mode, s.st_mtim, s.st_ctim, contentOf(path)};
        }
        return f;
    }
    friend bool operator==(const Fingerprint& a, const Fingerprint& b)
    {
        return a.device == b.device && a.inode == b.inode && a.owner == b.owner && a.group == b.group &&
               a.mode == b.mode && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
               a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec && a.bytes == b.bytes;
    }
};

// The swapper running as the other user, until the object ends.
class SwapperRun
{
public:
    explicit SwapperRun(const std::vector<std::string>& arguments)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<std::string> all = {
            Setpriv, "--reuid=" + std::to_string(Other), "--regid=" + std::to_string(Other), "--clear-groups", "--",
            Swapper};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            execv(Setpriv, argv.data());
            _exit(127);
        }
        close(out[1]);
        char ready[6] = {};
        m_ready = m_pid > 0 && read(out[0], ready, sizeof ready) == sizeof ready && std::string(ready, 5) == "ready";
        close(out[0]);
    }
    ~SwapperRun()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    SwapperRun(const SwapperRun&) = delete;
    SwapperRun& operator=(const SwapperRun&) = delete;

    [[nodiscard]] bool ready() const noexcept { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Whether err is one of the refusals the race may bring: the name exchanged before the rename, or the
// other user's link found where the name was.
bool refusedForTheRace(const std::string& err)
{
    return err.find("its name was given to another file") != std::string::npos ||
           err.find("it is a symbolic link that another user owns") != std::string::npos;
}

class OutputFileRace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0 || !std::filesystem::exists(Setpriv)) {
            GTEST_SKIP() << "the test runs the swapper as another user, which needs root and setpriv";
        }
        if (!std::filesystem::exists(Strace)) {
            GTEST_SKIP() << "strace, which widens the program's windows, is not installed";
        }
        m_top = std::filesystem::temp_directory_path() / ("zentrax-cli-race-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_top / "private");
        std::filesystem::create_directories(m_top / "shared");
        chmod(m_top.c_str(), 0755);
        chmod((m_top / "private").c_str(), 0700);
        ASSERT_EQ(chown((m_top / "shared").c_str(), Other, Other), 0);
        std::ofstream(m_top / "counter", std::ios::binary) << std::string(sizeof(std::uint64_t), '\0');
        ASSERT_EQ(chown((m_top / "counter").c_str(), Other, Other), 0);
        const int counter = open((m_top / "counter").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(counter, 0);
        void* mapped = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, counter, 0);
        close(counter);
        ASSERT_NE(mapped, MAP_FAILED);
        m_counter = static_cast<std::uint64_t*>(mapped);
        const SwapperRun control({counterPath(), shared().string(), "a", "b", shared().string()});
        if (!control.ready()) {
            GTEST_SKIP() << "the other user cannot run the swapper from this build folder";
        }
    }
    void TearDown() override
    {
        if (m_counter != nullptr) {
            munmap(m_counter, sizeof(std::uint64_t));
        }
        if (!m_top.empty()) {
            std::filesystem::remove_all(m_top);
        }
    }

    [[nodiscard]] std::filesystem::path shared() const { return m_top / "shared"; }
    [[nodiscard]] std::filesystem::path decoy() const { return m_top / "private" / "decoy"; }
    [[nodiscard]] std::string counterPath() const { return (m_top / "counter").string(); }
    [[nodiscard]] std::uint64_t exchanges() const { return std::atomic_ref<std::uint64_t>(*m_counter).load(); }

    // Makes a file (or, with linkTo, a symbolic link) that belongs to the other user.
    static void otherUsers(const std::filesystem::path& path, const std::string& bytes, mode_t mode,
                           const std::filesystem::path& linkTo = {})
    {
        if (linkTo.empty()) {
            std::ofstream(path, std::ios::binary) << bytes;
            ASSERT_EQ(chown(path.c_str(), Other, Other), 0);
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
        } else {
            std::filesystem::create_symlink(linkTo, path);
            ASSERT_EQ(lchown(path.c_str(), Other, Other), 0);
        }
    }

    // Runs the trials of one race: setUp lays the shared folder anew, swap is the swapper's arguments
    // after the counter (the folder, the two names, and the folders to watch, if any); output is the name
    // given to -o. Gives how often the decoy was touched.
    int decoyTouched(const std::function<void()>& setUp, const std::vector<std::string>& swap,
                     const std::string& output)
    {
        int touched = 0;
        for (int trial = 0; trial < trialCount(); ++trial) {
            std::filesystem::remove_all(decoy());
            std::ofstream(decoy(), std::ios::binary) << "root's own file";
            chmod(decoy().c_str(), 0600);
            for (const auto& entry : std::filesystem::directory_iterator(shared())) {
                std::filesystem::remove_all(entry.path());
            }
            setUp();
            const Fingerprint before = Fingerprint::of(decoy());
            std::vector<std::string> arguments = {counterPath()};
            arguments.insert(arguments.end(), swap.begin(), swap.end());
            const SwapperRun swapper(arguments);
            EXPECT_TRUE(swapper.ready());
            const std::uint64_t start = exchanges();
            ChildRun run;
            run.arguments = {"-f",
                             "-qq",
                             "-o",
                             "/dev/null",
                             "-e",
                             "inject=readlink,readlinkat,fchown,fchmod,fsync,linkat,renameat,renameat2:"
                             "delay_enter=10000:delay_exit=10000",
                             Cli,
                             "encrypt",
                             "-o",
                             output};
            run.input = "Hello";
            run.environment = {"ZENTRAX_PASSWORD=pw", "ASAN_OPTIONS=detect_leaks=0", "LSAN_OPTIONS=detect_leaks=0"};
            const ChildResult r = testing::runChild(Strace, run);
            EXPECT_GT(exchanges(), start) << "trial " << trial << ": the swapper exchanged no names meanwhile";
            EXPECT_TRUE(r.exitStatus == 0 || (r.exitStatus == 2 && refusedForTheRace(r.err)))
                << "trial " << trial << ": " << r.exitStatus << " " << r.err;
            touched += Fingerprint::of(decoy()) == before ? 0 : 1;
        }
        std::printf("[          ] the decoy was touched in %d of %d trials, the names exchanged %s\n", touched,
                    trialCount(), swap.size() > 3 ? "after each step" : "over and over");
        return touched;
    }

private:
    std::filesystem::path m_top;
    std::uint64_t* m_counter = nullptr;
};

// The output's own name is exchanged with the other user's link to the decoy, right after each step of
// the program, and over and over.
TEST_F(OutputFileRace, exchangingTheLastNameForALinkNeverReachesTheFileItLeadsTo)
{
    const auto setUp = [this] {
        otherUsers(shared() / "notes.hex", "the shared file", 0666);
        otherUsers(shared() / "link", "", 0, decoy());
    };
    const std::vector<std::string> names = {shared().string(), "notes.hex", "link"};
    std::vector<std::string> afterEachStep = names;
    afterEachStep.push_back(shared().string());
    EXPECT_EQ(decoyTouched(setUp, afterEachStep, (shared() / "notes.hex").string()), 0);
    EXPECT_EQ(decoyTouched(setUp, names, (shared() / "notes.hex").string()), 0);
}

// A folder of the path is exchanged with the other user's folder, which holds a link to the decoy
// under the output's name, right after each step of the program, and over and over.
TEST_F(OutputFileRace, exchangingAFolderOfThePathNeverReachesTheFileALinkThereLeadsTo)
{
    const auto setUp = [this] {
        std::filesystem::create_directory(shared() / "sub");
        std::filesystem::create_directory(shared() / "subx");
        ASSERT_EQ(chown((shared() / "sub").c_str(), Other, Other), 0);
        ASSERT_EQ(chown((shared() / "subx").c_str(), Other, Other), 0);
        otherUsers(shared() / "sub" / "notes.hex", "the shared file", 0666);
        otherUsers(shared() / "subx" / "notes.hex", "", 0, decoy());
    };
    const std::vector<std::string> names = {shared().string(), "sub", "subx"};
    std::vector<std::string> afterEachStep = names;
    afterEachStep.insert(afterEachStep.end(), {(shared() / "sub").string(), (shared() / "subx").string()});
    EXPECT_EQ(decoyTouched(setUp, afterEachStep, (shared() / "sub" / "notes.hex").string()), 0);
    EXPECT_EQ(decoyTouched(setUp, names, (shared() / "sub" / "notes.hex").string()), 0);
}

} // namespace
} // namespace zentrax
