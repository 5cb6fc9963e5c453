// SPDX-License-Identifier: MIT
// GoogleTest entry with an application object, so that the copy has an event loop to serve.
#include <csignal>

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // HeldConnection closes its end of isql's output while isql may still
    // write a last line; ignored here (and so in isql, which inherits it),
    // that write fails quietly instead of killing isql and then this test.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
