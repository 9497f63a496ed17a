// The application object and the graphics and look-and-feel modules start before the first test;
// the layout's shared look-and-feel is freed after the last, before the modules it uses, as at
// the program's shut-down, after which no container can be made.
#include "platform/SystemLibrary.h"
#include "graphics/GraphicsModule.h"
#include "graphics/kwException.h"
#include "layout/kwLayoutContainer.h"
#include "layout/kwLayoutLookAndFeels.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "platform/Forms.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class LayoutEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::RestrictDllSearchToSystem32();
    platform::Application.Initialize();
    graphics::InitializeModule();
    lookandfeel::InitializeModule();
  }
  void TearDown() override {
    layout::TkwDefaultLayoutLookAndFeels::Finalize();
    // A container made after shut-down has no look-and-feel to calculate with and says so.
    EXPECT_THROW(layout::TkwLayoutContainer(), graphics::EkwException);
    lookandfeel::FinalizeModule();
    graphics::FinalizeModule();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LayoutEnvironment);

}  // namespace
