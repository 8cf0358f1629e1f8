// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/offscreen_application.h"

#include <gtest/gtest.h>

// One QApplication for every test executable: widget tests need it, and the
// database worker delivers its results through the Qt event loop.
int main(int argc, char** argv)
{
    const auto app = kladdora::testkit::makeOffscreenApplication(argc, argv, QStringLiteral("KladdoraTests"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
