// For test programs that make the progress window: the application object, the graphics and
// look-and-feel modules and the library's classes for the form reader, in the stub's order.
#include "platform/SystemLibrary.h"
#include "editors/jmEditorsRegistration.h"
#include "graphics/GraphicsModule.h"
#include "layout/kwLayoutLookAndFeels.h"
#include "layout/kwLayoutRegistration.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "platform/Forms.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class SfxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    platform::RestrictDllSearchToSystem32();
    platform::Application.Initialize();
    lookandfeel::InitializeModule();
    graphics::InitializeModule();
    editors::RegisterEditorClasses();
    layout::RegisterLayoutClasses();
  }
  void TearDown() override {
    layout::TkwDefaultLayoutLookAndFeels::Finalize();
    graphics::FinalizeModule();
    lookandfeel::FinalizeModule();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new SfxEnvironment);

}  // namespace
