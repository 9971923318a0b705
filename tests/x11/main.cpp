// SPDX-License-Identifier: MIT
// Runs the tests under an X server of their own, which the first test that needs it starts.
#include "cipher/engine.h"
#include "tests/x11/xsession.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    zentrax::engine::exitIfRefused(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    zentrax::testing::endTestSession(); // the QApplication goes before its X server
    return result;
}
