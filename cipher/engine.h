// SPDX-License-Identifier: MIT
// Which implementation of the 256-bit block rounds the engine runs on. The class AES always keeps its
// table-driven rounds; on a processor with AES instructions or byte shuffles its 256-bit blocks (Nb = 8,
// the program's case) run on those instead, with the same bytes out. The path is chosen once per process,
// at the first use: ZENTRAX_ENGINE=table|vperm|aesni|vaes|armce forces one, otherwise the fastest the processor
// offers. Blocks of other lengths always run on the tables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zentrax::engine {

// In order of speed, slowest first: the engine starts on the fastest one offered.
enum class Path
{
    Table, // the table-driven rounds of the class AES: every processor
    Vperm, // byte shuffles alone, no AES instructions: SSSE3 (x86-64), SIMD128 (WebAssembly)
    AesNi, // 128-bit AES-NI with SSSE3 and SSE4.1 (x86-64)
    Vaes,  // 256-bit VAES with AVX2 (x86-64)
    ArmCe, // the ARMv8 Crypto Extensions' AES instructions (arm64); never beside the x86-64 paths
};

inline constexpr std::array AllPaths = {Path::Table, Path::Vperm, Path::AesNi, Path::Vaes, Path::ArmCe};

// The path's name as ZENTRAX_ENGINE spells it: "table", "vperm", "aesni", "vaes", "armce".
[[nodiscard]] std::string_view pathName(Path path) noexcept;

// The path whose pathName() is name; empty when no path has it. What ZENTRAX_ENGINE is read by.
[[nodiscard]] std::optional<Path> pathNamed(std::string_view name) noexcept;

// True when this build and this processor can run the path. The table path is always offered.
[[nodiscard]] bool offered(Path path) noexcept;

// The check the engine runs on a path before it offers it: on a fixed key and a run of blocks that
// fills every position of the variants' groups (19 blocks: two groups of eight, a pair and one alone),
// encryption on path gives the bytes of the table-driven rounds and decryption on it brings the blocks
// back, and the key expansion on path gives the tables' schedules. A processor, or an emulator, that
// computes an instruction wrongly fails here instead of writing wrong ciphertext. The processor must
// have path's instructions (processor.h). Runs on path alone, never on the active path, so the engine's
// start-up can call it. False on any difference.
[[nodiscard]] bool agreesWithTables(Path path) noexcept;

// True when the processor has the path's instructions but the path gave other bytes than the tables
// in the check the engine runs before it offers a path (agreesWithTables: a faulty processor or
// emulator, or a faulty variant). Such a path is not offered.
[[nodiscard]] bool failedStartCheck(Path path) noexcept;

// Why the path is not offered, as the end of a sentence ("this processor lacks VAES with AVX2");
// empty when it is offered.
[[nodiscard]] std::string_view whyNotOffered(Path path) noexcept;

// The path 256-bit blocks run on now, in every AES object of the process.
[[nodiscard]] Path activePath() noexcept;

// The path a lone 32-byte block runs on now: the active path, or the one the active path hands lone
// blocks to when that is offered (vaes hands them to aesni: one block cannot fill its pairs of blocks).
[[nodiscard]] Path activePathForOneBlock() noexcept;

// Makes path the active one for the whole process, for tests and benchmarks that compare paths.
// Returns false and changes nothing when the path is not offered. Not to be called while another
// thread is encrypting.
bool usePath(Path path) noexcept;

// Empty when ZENTRAX_ENGINE is unset, empty or names an offered path. Otherwise one line saying what
// was asked for and why it cannot be had; the engine then runs on the path it would have chosen
// without the variable, so a library caller still gets correct bytes.
[[nodiscard]] std::string refusal();

// What programs call first: when refusal() is not empty, writes "program: " and it to standard error
// and ends the process with exit status 2. Otherwise returns.
void exitIfRefused(std::string_view program);

} // namespace zentrax::engine
