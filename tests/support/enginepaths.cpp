// SPDX-License-Identifier: MIT
#include "enginepaths.h"

namespace zentrax::testing {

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
    m_before = engine::activePath();
    ZENTRAX_SKIP_UNLESS_OFFERED(GetParam());
    ASSERT_TRUE(engine::usePath(GetParam()));
}

void EachEnginePath::TearDown()
{
    static_cast<void>(engine::usePath(m_before));
}

std::string pathTestName(const ::testing::TestParamInfo<engine::Path>& info)
{
    return std::string(engine::pathName(info.param));
}

} // namespace zentrax::testing
