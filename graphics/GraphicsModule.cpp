/*
 * Starts the DPI helpers, the GDI+ classes and the graphics state in that order, and finalizes
 * them in reverse order.
 */
#include "GraphicsModule.h"

#include "kwDPIAwareUtils.h"
#include "jmGraphics.h"
#include "kwGDIPlusClasses.h"

namespace graphics {

void InitializeModule() {
  InitializeDPIAwareUtils();
  InitializeGDIPlusClasses();
  InitializeGraphics();
}

void FinalizeModule() {
  FinalizeGraphics();
  FinalizeGDIPlusClasses();
  FinalizeDPIAwareUtils();
}

}  // namespace graphics
