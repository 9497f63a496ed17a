// The graphics and look-and-feel modules start before the first test and stop after the last.
#include "graphics/GraphicsModule.h"
#include "lookandfeel/LookAndFeelModule.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class LookAndFeelEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    graphics::InitializeModule();
    lookandfeel::InitializeModule();
  }
  void TearDown() override {
    lookandfeel::FinalizeModule();
    graphics::FinalizeModule();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LookAndFeelEnvironment);

}  // namespace
