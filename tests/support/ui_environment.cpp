// For test programs with windows: the application object and the graphics and look-and-feel
// modules start before the first test and stop after the last.
#include "platform/SystemLibrary.h"
#include "graphics/GraphicsModule.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "platform/Forms.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class UiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::RestrictDllSearchToSystem32();
    platform::Application.Initialize();
    graphics::InitializeModule();
    lookandfeel::InitializeModule();
  }
  void TearDown() override {
    lookandfeel::FinalizeModule();
    graphics::FinalizeModule();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
