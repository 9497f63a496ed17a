// The stub's entry point.
#include "graphics/GraphicsModule.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "platform/Forms.h"
#include "platform/Modules.h"
#include "platform/SystemLibrary.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"

namespace {

void FinalizeSfx() {
  sfx::TSfxInfo* info = sfx::SfxInfo;
  sfx::SfxInfo = nullptr;
  delete info;
}

// Start-up order; shut-down runs in reverse, so the payload reader goes last.
const platform::TModule kModules[] = {
    {"untSFX", nullptr, &FinalizeSfx},
    {"lookandfeel", &lookandfeel::InitializeModule, &lookandfeel::FinalizeModule},
    {"graphics", &graphics::InitializeModule, &graphics::FinalizeModule},
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // An installer runs from a download folder where anyone can drop a DLL: every DLL loaded at
  // run time comes from System32.
  platform::RestrictDllSearchToSystem32();
  {
    platform::TModuleList modules(kModules);
    platform::Application.Initialize();
    try {
      sfx::SfxInfo = new sfx::TSfxInfo(platform::ModuleFileName());
    } catch (const platform::Exception& e) {
      // Nothing can run without the payload: report it as the application does and end.
      platform::Application.HandleException(e);
      return sfx::kExitError;
    }
    platform::Application.CreateForm<sfx::TfmSfxForm>();
    platform::Application.Run();
    platform::Application.DestroyForms();
  }
  return platform::ExitCode();
}
