#include "LookAndFeelModule.h"

#include "jmLookAndFeelPainters.h"
#include "jmSystemPaletteNotifier.h"
#include "kwThemeManager.h"
#include "kwUxTheme.h"

namespace lookandfeel {

void InitializeModule() {
  InitializeSystemPaletteNotifiers();
  InitializeUxTheme();
  InitializeThemeManager();
}

void FinalizeModule() {
  FinalizeThemeManager();
  FinalizeUxTheme();
  FinalizeOffice11Colors();
  FinalizeSystemPaletteNotifiers();
}

}  // namespace lookandfeel
