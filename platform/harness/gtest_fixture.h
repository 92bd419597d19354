// A GoogleTest fixture over the harness: a fresh layer for every test, harness failures
// reported as test failures.
#pragma once

#include <gtest/gtest.h>

#include "platform/harness/harness.h"

namespace harness {

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        start();
        setFailureHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    }
    void TearDown() override {
        reset();
        setFailureHandler(nullptr);
    }
};

} // namespace harness
