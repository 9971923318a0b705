// SPDX-License-Identifier: MIT
// The Windows test program: GoogleTest's main, or, given a child mode as its one argument, that child.
#include "tests/windows/children.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2) {
        if (std::strcmp(argv[1], "--prompt-child") == 0) {
            return zentrax::testing::runPromptChild();
        }
        if (std::strcmp(argv[1], "--take-child") == 0 || std::strcmp(argv[1], "--keep-child") == 0) {
            return zentrax::testing::runVariableChild(argv[1][2] == 't');
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
