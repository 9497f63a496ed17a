#include "GraphicsModule.h"

#include "kwDPIAwareUtils.h"

namespace graphics {

void InitializeModule() { InitializeDPIAwareUtils(); }

void FinalizeModule() { FinalizeDPIAwareUtils(); }

}  // namespace graphics
