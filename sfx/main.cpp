// The stub's entry point.
#include "editors/jmEditorsRegistration.h"
#include "graphics/GraphicsModule.h"
#include "layout/kwLayoutLookAndFeels.h"
#include "layout/kwLayoutRegistration.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "platform/ComApartment.h"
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
    {"editors", &editors::RegisterEditorClasses, nullptr},
    {"layout", &layout::RegisterLayoutClasses, &layout::TkwDefaultLayoutLookAndFeels::Finalize},
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // An installer runs from a download folder where anyone can drop a DLL: every DLL loaded at
  // run time comes from System32.
  platform::RestrictDllSearchToSystem32();
  {
    // Screen readers in other processes reach the window's accessible objects through COM; in
    // this apartment their calls arrive through the message loop, on the thread that owns the
    // controls.
    const platform::TComApartment com;
    try {
      platform::TModuleList modules(kModules);
      platform::Application.Initialize();
      try {
        sfx::SfxInfo = new sfx::TSfxInfo(platform::ModuleFileName());
        platform::Application.CreateForm<sfx::TfmSfxForm>();
        platform::Application.Run();
      } catch (...) {
        // A package that cannot be read (damaged, or crafted to claim more memory than there is)
        // is reported as the application reports any error, and nothing runs.
        platform::Application.HandleCurrentException();
        platform::SetExitCode(sfx::kExitError);
      }
      platform::Application.DestroyForms();
    } catch (...) {
      // The library could not start (out of memory): reported the same way, once its modules
      // that did start are finalised again.
      platform::Application.HandleCurrentException();
      platform::SetExitCode(sfx::kExitError);
    }
  }
  return platform::ExitCode();
}
