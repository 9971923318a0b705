// SPDX-License-Identifier: MIT
#include "tests/support/enginepaths.h"

#include <cstring>

namespace zentrax::testing {

// Switches the engine's shared active path for a test and restores the earlier one afterwards, by
// scope in ActivePath or by SetUp and TearDown in the fixture. blockByBlock selects no path
// itself, so callers switch first.
ActivePath::ActivePath(engine::Path path) : m_before(engine::activePath())
{
    EXPECT_TRUE(engine::usePath(path)) << "path " << engine::pathName(path) << " is not offered";
}

ActivePath::~ActivePath()
{
    static_cast<void>(engine::usePath(m_before));
}

void EachEnginePath::SetUp()
{
    // Saved before the skip, because GoogleTest runs TearDown even when SetUp skips.
    m_before = engine::activePath();
    ZENTRAX_SKIP_UNLESS_OFFERED(GetParam());
    ASSERT_TRUE(engine::usePath(GetParam()));
}

void EachEnginePath::TearDown()
{
    static_cast<void>(engine::usePath(m_before));
}

ByteArray blockByBlock(const AES& aes, const ByteArray& data, bool encrypt)
{
    ByteArray out = data;
    ByteArray block = ByteArray::zeroed(32);
    // A tail shorter than 32 bytes stays as copied: of 70 bytes, blocks 0 and 32 are processed and
    // the last 6 are unchanged.
    for (std::size_t offset = 0; offset + 32 <= out.size(); offset += 32) {
        std::memcpy(block.data(), out.data() + offset, 32);
        encrypt ? aes.Encrypt(block) : aes.Decrypt(block);
        std::memcpy(out.data() + offset, block.data(), 32);
    }
    return out;
}

std::string pathTestName(const ::testing::TestParamInfo<engine::Path>& info)
{
    return std::string(engine::pathName(info.param));
}

} // namespace zentrax::testing
