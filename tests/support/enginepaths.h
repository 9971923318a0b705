// SPDX-License-Identifier: MIT
// Running tests on each path of the engine (table, vperm, aesni, vaes, armce): a path this processor offers
// runs, one it lacks is skipped with the reason, never reported as passed.
#pragma once

#include "cipher/aes.h"
#include "cipher/bytearray.h"
#include "cipher/engine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zentrax::engine {

// Test output names the path ("vaes") rather than printing its bytes.
inline void PrintTo(Path path, std::ostream* os)
{
    *os << pathName(path);
}

} // namespace zentrax::engine

namespace zentrax::testing {

// Makes path the active one for the life of the object, then restores the path active before.
// The path must be offered (check with engine::offered first).
class ActivePath
{
public:
    explicit ActivePath(engine::Path path);
    ~ActivePath();
    ActivePath(const ActivePath&) = delete;
    ActivePath& operator=(const ActivePath&) = delete;

private:
    engine::Path m_before;
};

// Skips the running test, with the reason, when the processor lacks path; a test calls it first
// thing (GoogleTest's skip returns from the calling function only).
#define ZENTRAX_SKIP_UNLESS_OFFERED(path)                                                                              \
    do {                                                                                                               \
        if (!::zentrax::engine::offered(path)) {                                                                       \
            GTEST_SKIP() << "path " << ::zentrax::engine::pathName(path) << ": "                                       \
                         << ::zentrax::engine::whyNotOffered(path);                                                    \
        }                                                                                                              \
    } while (false)

// A fixture run once per path: SetUp skips on a path the processor lacks and otherwise makes the
// path active until TearDown.
class EachEnginePath : public ::testing::TestWithParam<engine::Path>
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    engine::Path m_before = engine::Path::Table;
};

// Each 32-byte block of data through aes.Encrypt or aes.Decrypt (as encrypt says) on a 32-byte
// buffer of its own, on the active path: block by block, as the framing is defined.
[[nodiscard]] ByteArray blockByBlock(const AES& aes, const ByteArray& data, bool encrypt);

// The path's name, for the names of parameterised tests.
std::string pathTestName(const ::testing::TestParamInfo<engine::Path>& info);

} // namespace zentrax::testing
