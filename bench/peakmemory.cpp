// SPDX-License-Identifier: MIT
#include "bench/peakmemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

// Measures the resident memory one call adds by running it in a child process and reading the
// child's figures back through a pipe. peakMemoryBenchmark calls measureInChild, which starts this
// same program with a flag that runPeakChild recognises in main. The child runs the named case
// around a PeakProbe and prints three numbers, which the parent parses into a PeakMemory. Failures
// in the parent travel as exceptions until peakMemoryBenchmark turns them into a skipped
// benchmark; in the child they become a message on standard error and a nonzero exit status.
extern char** environ;

namespace zentrax::bench {

namespace {

// measureInChild passes this flag and runPeakChild looks for it, so both sides share the one
// definition.
constexpr std::string_view ChildFlag = "--peak-memory";

[[noreturn]] void failWith(const std::string& what)
{
    throw std::runtime_error(what);
}

// For a failed system call: adds the reason that errno holds.
[[noreturn]] void failWithErrno(const std::string& what)
{
    failWith(what + ": " + std::strerror(errno));
}

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::int64_t statusBytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon must follow the name directly, so a field whose name merely begins with this
        // one does not match.
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            // stoll skips the padding and stops at the unit: "1234 kB" gives 1234 * 1024 =
            // 1263616.
            return std::stoll(line.substr(field.size() + 1)) * 1024;
        }
    }
    failWith("no " + std::string(field) + " in /proc/self/status");
}

} // namespace

void PeakProbe::start()
{
    malloc_trim(0);
    // Read before the reset below, which discards the peak reached so far; stop() later keeps the
    // larger of the two.
    m_lifetimePeak = statusBytes("VmHWM");
    // Writing 5 to clear_refs resets the peak resident size to the current one (Linux 4.0 and later).
    {
        std::ofstream clearRefs("/proc/self/clear_refs");
        clearRefs << "5";
        clearRefs.flush();
        if (!clearRefs) {
            failWithErrno("cannot reset the peak resident size through /proc/self/clear_refs");
        }
    }
    m_baseline = statusBytes("VmRSS");
    // The kernel keeps resident-page counts per CPU and the reset reads them approximately, so the new
    // peak may sit a few hundred KiB from VmRSS. A peak far above it means the reset did nothing.
    const std::int64_t resetPeak = statusBytes("VmHWM");
    // Allows 1 MiB of slack: with a baseline of 50 MiB, a new peak of 50.3 MiB passes and one of
    // 52 MiB throws.
    if (resetPeak > m_baseline + 1024 * 1024) {
        failWith("the peak resident size did not reset: VmHWM " + std::to_string(resetPeak) + ", VmRSS " +
                 std::to_string(m_baseline) + ", before " + std::to_string(m_lifetimePeak));
    }
    m_peak = m_baseline;
}

void PeakProbe::stop()
{
    m_peak = statusBytes("VmHWM");
    m_lifetimePeak = std::max(m_lifetimePeak, m_peak);
}

PeakMemory measureInChild(const std::string& caseName, std::size_t size)
{
    std::array<char, PATH_MAX> self{};
    // readlink adds no terminator; reading one byte less than the zeroed array holds leaves a zero
    // at the end.
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) {
        failWithErrno("cannot find this program through /proc/self/exe");
    }
    std::string flag(ChildFlag);
    std::string name = caseName;
    std::string sizeText = std::to_string(size);
    // argv needs writable strings and a closing null pointer. The four entries before it are what
    // runPeakChild's argc check expects.
    std::vector<char*> args = {self.data(), flag.data(), name.data(), sizeText.data(), nullptr};

    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) {
        failWithErrno("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // The child's standard output becomes the pipe's write end, so its plain printf reaches the
    // parent; the original descriptor is then surplus and gets closed.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.data(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held its own write end open, the read loop below would never see end of
    // file.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        // posix_spawn returns its error number, so it is put in errno for failWithErrno to report.
        errno = spawned;
        failWithErrno("cannot start " + std::string(self.data()));
    }

    std::string report;
    std::array<char, 256> chunk{};
    for (ssize_t n = 0; (n = read(pipeEnds[0], chunk.data(), chunk.size())) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        report.append(chunk.data(), static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);

    // The child reports its own lifetime peak: the ru_maxrss that wait4 gives would carry this
    // process's peak over into the child's, because the spawned child starts in this address space.
    int status = 0;
    // Waiting comes after the pipe is drained, so a child blocked on a full pipe cannot deadlock
    // with its parent.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            failWithErrno("waitpid");
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failWith("the peak-memory child for " + caseName + " failed");
    }
    std::istringstream in(report);
    std::int64_t baseline = 0;
    std::int64_t peak = 0;
    std::int64_t lifetimePeak = 0;
    if (!(in >> baseline >> peak >> lifetimePeak)) {
        failWith("the peak-memory child for " + caseName + " reported nothing");
    }
    // A report of "1000 5000 6000" gives an increase of 4000 and a process peak of 6000.
    return {peak - baseline, lifetimePeak};
}

std::optional<int> runPeakChild(int argc, char** argv, const std::map<std::string, PeakCase>& cases)
{
    // Checking argc first makes argv[1] to argv[3] valid to read; any other command line returns
    // nothing and main carries on.
    if (argc != 4 || argv[1] != ChildFlag) {
        return std::nullopt;
    }
    try {
        const auto found = cases.find(argv[2]);
        if (found == cases.end()) {
            std::fprintf(stderr, "no peak-memory case %s\n", argv[2]);
            return 2;
        }
        PeakProbe probe;
        found->second(std::stoull(argv[3]), probe);
        // The order must match the parent's extraction: baseline, peak, lifetime peak. Anything a
        // case itself printed to standard output would corrupt the report.
        std::printf("%lld %lld %lld\n", static_cast<long long>(probe.baselineBytes()),
                    static_cast<long long>(probe.peakBytes()), static_cast<long long>(probe.lifetimePeakBytes()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peak-memory case %s: %s\n", argv[2], e.what());
        return 1;
    }
}

void peakMemoryBenchmark(benchmark::State& state, const std::string& caseName, std::size_t size,
                         const std::string& perUnitCounter)
{
    PeakMemory peak;
    for (auto _ : state) {
        try {
            peak = measureInChild(caseName, size);
        } catch (const std::exception& e) {
            // SkipWithError keeps the pointer, not the text, and prints it after the last repetition.
            static std::deque<std::string> messages;
            // A deque does not move its elements when it grows at the end, so pointers handed out
            // earlier stay valid.
            state.SkipWithError(messages.emplace_back(e.what()).c_str());
            return;
        }
    }
    const auto increase = static_cast<double>(peak.increaseBytes);
    state.counters["peak_increase"] =
        benchmark::Counter(increase, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    // An increase of 128 KiB for a size of 64 KiB gives 2.
    state.counters[perUnitCounter] = increase / static_cast<double>(size);
    state.counters["process_peak"] = benchmark::Counter(static_cast<double>(peak.processPeakBytes),
                                                        benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

} // namespace zentrax::bench
