/*
 * Starts the look-and-feel subsystems in dependency order and stops them in reverse, clearing the
 * cached Office 11 colours before the look-and-feels are finalized.
 */
#include "LookAndFeelModule.h"

#include "jmLookAndFeels.h"
#include "graphics/jmSystemPaletteNotifier.h"
#include "kwThemeManager.h"
#include "kwUxTheme.h"

namespace lookandfeel {

void InitializeModule() {
  graphics::InitializeSystemPaletteNotifiers();
  InitializeLookAndFeels();
  InitializeUxTheme();
  InitializeThemeManager();
}

void FinalizeModule() {
  FinalizeThemeManager();
  FinalizeUxTheme();
  FinalizeOffice11Colors();
  FinalizeLookAndFeels();
  graphics::FinalizeSystemPaletteNotifiers();
}

}  // namespace lookandfeel
