// The graphics modules start before the first test; the layout's shared look-and-feel is freed
// after the last, as at the program's shut-down.
#include "graphics/GraphicsModule.h"
#include "layout/kwLayoutLookAndFeels.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class LayoutEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    graphics::InitializeModule();
  }
  void TearDown() override {
    layout::TkwDefaultLayoutLookAndFeels::Finalize();
    graphics::FinalizeModule();
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LayoutEnvironment);

}  // namespace
