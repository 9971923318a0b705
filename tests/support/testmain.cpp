// SPDX-License-Identifier: MIT
// The main of the engine's test programs. Like every program of the project it refuses a
// ZENTRAX_ENGINE that this processor cannot honour, so no run reports passing on a path it never took.
#include "cipher/engine.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    zentrax::engine::exitIfRefused(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
