// SPDX-License-Identifier: MIT
// Runs the start-up tests in one core application named as the window program names itself, which the
// command line's help and version text read.
#include "version/version.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZeNTRaX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZENTRAX_VERSION_TEXT));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
