#include "LookAndFeelModule.h"

#include "kwThemeManager.h"
#include "kwUxTheme.h"

namespace lookandfeel {

void InitializeModule() {
  InitializeUxTheme();
  InitializeThemeManager();
}

void FinalizeModule() {
  FinalizeThemeManager();
  FinalizeUxTheme();
}

}  // namespace lookandfeel
