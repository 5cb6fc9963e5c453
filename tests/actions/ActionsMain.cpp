// SPDX-License-Identifier: MIT
// GoogleTest entry with the program's own application object.
#include <gtest/gtest.h>

#include "Application.h"

int main(int argc, char** argv) {
    kalvetor::KalvetorApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
