// The graphics modules start before the first test and stop after the last, as in the program.
#include "platform/SystemLibrary.h"
#include "graphics/GraphicsModule.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class GraphicsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::RestrictDllSearchToSystem32();
    graphics::InitializeModule();
  }
  void TearDown() override { graphics::FinalizeModule(); }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

}  // namespace
