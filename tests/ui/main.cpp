// SPDX-License-Identifier: MIT
// Runs the window tests in one QApplication, off screen unless the environment picks a platform.
#include "cipher/engine.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    zentrax::engine::exitIfRefused(argv[0]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
