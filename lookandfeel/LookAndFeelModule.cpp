#include "LookAndFeelModule.h"

#include "jmLookAndFeels.h"
#include "jmSystemPaletteNotifier.h"
#include "kwThemeManager.h"
#include "kwUxTheme.h"

namespace lookandfeel {

void InitializeModule() {
  InitializeSystemPaletteNotifiers();
  InitializeLookAndFeels();
  InitializeUxTheme();
  InitializeThemeManager();
}

void FinalizeModule() {
  FinalizeThemeManager();
  FinalizeUxTheme();
  FinalizeOffice11Colors();
  FinalizeLookAndFeels();
  FinalizeSystemPaletteNotifiers();
}

}  // namespace lookandfeel
