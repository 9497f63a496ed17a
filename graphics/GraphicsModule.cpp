#include "GraphicsModule.h"

#include "kwDPIAwareUtils.h"
#include "kwGDIPlusClasses.h"

namespace graphics {

void InitializeModule() {
  InitializeDPIAwareUtils();
  InitializeGDIPlusClasses();
}

void FinalizeModule() {
  FinalizeGDIPlusClasses();
  FinalizeDPIAwareUtils();
}

}  // namespace graphics
