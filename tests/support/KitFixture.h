#pragma once
// A test with the headless kit started (HeadlessKit.h). A fixture that sets
// more before the start (the clock, archive settings) does so in BeforeStart.
#include <gtest/gtest.h>

#include "tests/support/HeadlessKit.h"

namespace support {

class HeadlessKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareHeadlessKit();
        BeforeStart();
        ASSERT_EQ(StartLibrary(), 0) << "the headless kit did not start";
    }
    void TearDown() override { EndHeadlessKit(); }

    virtual void BeforeStart() {}
};

}  // namespace support
