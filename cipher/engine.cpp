// SPDX-License-Identifier: MIT
#include "cipher/engine.h"

#include "cipher/aes.h"
#include "cipher/bytearray.h"
#include "cipher/processor.h"
#include "cipher/rijndael256.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace zentrax {
namespace rijndael256 {

// A build leaves out the variant files of the processors it is not for (CMakeLists.txt); their paths keep
// their rows, and no processor has them.
#if !defined(ZENTRAX_X86_64) && !defined(ZENTRAX_WASM_SIMD128)
constinit const Variant Vperm = {.name = "vperm",
                                 .needs = &processor::Features::vectorPermute,
                                 .whenLacking = "this build has no byte-shuffle code for this processor"};
#endif
#if !defined(ZENTRAX_X86_64)
constexpr std::string_view NoX86 = "this build has no code for x86-64 processors";
constinit const Variant AesNi = {.name = "aesni", .needs = &processor::Features::aesni, .whenLacking = NoX86};
constinit const Variant Vaes = {.name = "vaes", .needs = &processor::Features::vaes, .whenLacking = NoX86};
#endif
#if !defined(ZENTRAX_AARCH64)
constexpr std::string_view NoArm64 = "this build has no code for arm64 processors";
constinit const Variant ArmCe = {.name = "armce", .needs = &processor::Features::armce, .whenLacking = NoArm64};
#endif

namespace {

// The table-driven rounds of the class AES: every processor has them.
constexpr Variant Tables = {.name = "table"};

// The table of paths. Entry i: the row of the path whose value is i. A new path is one file that
// exports its row, its name in engine::Path (in order of speed, slowest first), and one line here.
constexpr std::array<const Variant*, engine::AllPaths.size()> Rows = {&Tables, &Vperm, &AesNi, &Vaes, &ArmCe};
static_assert(static_cast<int>(engine::Path::Table) == 0 && static_cast<int>(engine::Path::Vperm) == 1 &&
              static_cast<int>(engine::Path::AesNi) == 2 && static_cast<int>(engine::Path::Vaes) == 3 &&
              static_cast<int>(engine::Path::ArmCe) == 4);

} // namespace

const Variant& variantOf(engine::Path path) noexcept
{
    return *Rows[static_cast<std::size_t>(path)];
}

} // namespace rijndael256

namespace engine {
namespace {

bool processorHas(const rijndael256::Variant& row) noexcept
{
    return row.needs == nullptr || processor::reported().*row.needs;
}

// Entry i: whether the path whose value is i passed the start-up check. The check runs once, on the
// paths the processor has, through agreesWithTables, which runs the path it is given and never the
// active one, so nothing here can come back to this start-up.
const std::array<bool, AllPaths.size()>& passedStartCheck() noexcept
{
    static const std::array<bool, AllPaths.size()> passed = [] {
        std::array<bool, AllPaths.size()> result{};
        for (const Path path : AllPaths) {
            const rijndael256::Variant& row = rijndael256::variantOf(path);
            result[static_cast<std::size_t>(path)] =
                row.transforms.encrypt == nullptr || (processorHas(row) && agreesWithTables(path));
        }
        return result;
    }();
    return passed;
}

// The paths stand in engine::Path slowest first; the table path is always offered.
Path fastestOffered() noexcept
{
    for (auto path = AllPaths.rbegin(); path != AllPaths.rend(); ++path) {
        if (offered(*path)) {
            return *path;
        }
    }
    return Path::Table;
}

struct Choice
{
    Path path = Path::Table;
    std::string refusal;
};

// The names of every path, as a refusal lists them: "table, vperm, aesni, vaes or armce".
std::string pathNames()
{
    std::string names;
    for (std::size_t i = 0; i < AllPaths.size(); ++i) {
        names += i == 0 ? "" : i + 1 == AllPaths.size() ? " or " : ", ";
        names += pathName(AllPaths[i]);
    }
    return names;
}

Choice chooseAtStart()
{
    const char* asked = std::getenv("ZENTRAX_ENGINE");
    if (asked == nullptr || *asked == '\0') {
        return {fastestOffered(), {}};
    }
    const std::string setting = std::string("ZENTRAX_ENGINE=") + asked + ": ";
    if (const std::optional<Path> path = pathNamed(asked)) {
        if (offered(*path)) {
            return {*path, {}};
        }
        return {fastestOffered(), setting + std::string(whyNotOffered(*path))};
    }
    return {fastestOffered(), setting + "not a path of this engine (" + pathNames() + ")"};
}

const Choice& startChoice()
{
    static const Choice choice = chooseAtStart();
    return choice;
}

// The active path and the one a lone block takes while it is active, set together. Aligned to its
// whole size, so the atomic slot below is one lock-free word on every compiler (clang otherwise calls
// libatomic for an 8-byte object of 4-byte alignment).
struct alignas(2 * sizeof(Path)) Active
{
    Path path;
    Path loneBlock;
};

static_assert(std::atomic<Active>::is_always_lock_free);

Active activeOn(Path path) noexcept
{
    const std::optional<Path> lone = rijndael256::variantOf(path).loneBlock;
    return {path, lone.has_value() && offered(*lone) ? *lone : path};
}

std::atomic<Active>& activeSlot() noexcept
{
    static std::atomic<Active> slot{activeOn(startChoice().path)};
    return slot;
}

} // namespace

bool agreesWithTables(Path path) noexcept
{
    try {
        constexpr std::size_t Blocks = 19;
        ByteArray key = ByteArray::zeroed(32);
        ByteArray plain = ByteArray::zeroed(32 * Blocks);
        for (std::size_t i = 0; i < key.size(); ++i) {
            key[i] = static_cast<Byte>(37 * i + 11);
        }
        for (std::size_t i = 0; i < plain.size(); ++i) {
            plain[i] = static_cast<Byte>(i * i + 5 * i + 3);
        }
        AES tables;
        tables.prepareKey(Path::Table, key.bytes());
        AES aes;
        aes.prepareKey(path, key.bytes());
        if (aes.EncKeySchedule != tables.EncKeySchedule || aes.DecKeySchedule != tables.DecKeySchedule) {
            return false;
        }
        ByteArray expected = ByteArray::zeroed(plain.size());
        tables.transformBlocks<true>(Path::Table, plain.data(), expected.data(), Blocks);
        ByteArray actual = ByteArray::zeroed(plain.size());
        aes.transformBlocks<true>(path, plain.data(), actual.data(), Blocks);
        if (actual != expected) {
            return false;
        }
        aes.transformBlocks<false>(path, actual.data(), actual.data(), Blocks);
        return actual == plain;
    } catch (...) {
        return false;
    }
}

std::string_view pathName(Path path) noexcept
{
    return rijndael256::variantOf(path).name;
}

std::optional<Path> pathNamed(std::string_view name) noexcept
{
    for (const Path path : AllPaths) {
        if (pathName(path) == name) {
            return path;
        }
    }
    return std::nullopt;
}

bool offered(Path path) noexcept
{
    return whyNotOffered(path).empty();
}

bool failedStartCheck(Path path) noexcept
{
    return processorHas(rijndael256::variantOf(path)) && !passedStartCheck()[static_cast<std::size_t>(path)];
}

std::string_view whyNotOffered(Path path) noexcept
{
    const rijndael256::Variant& row = rijndael256::variantOf(path);
    if (!processorHas(row)) {
        return row.whenLacking;
    }
    if (!passedStartCheck()[static_cast<std::size_t>(path)]) {
        return row.whenFailing;
    }
    return "";
}

Path activePath() noexcept
{
    return activeSlot().load(std::memory_order_relaxed).path;
}

Path activePathForOneBlock() noexcept
{
    return activeSlot().load(std::memory_order_relaxed).loneBlock;
}

bool usePath(Path path) noexcept
{
    if (!offered(path)) {
        return false;
    }
    activeSlot().store(activeOn(path), std::memory_order_relaxed);
    return true;
}

std::string refusal()
{
    return startChoice().refusal;
}

void exitIfRefused(std::string_view program)
{
    const std::string reason = refusal();
    if (reason.empty()) {
        return;
    }
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), reason.c_str());
    std::exit(2);
}

} // namespace engine
} // namespace zentrax
