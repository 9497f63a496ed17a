// Start-up and shut-down of the graphics modules, in their order (shut-down in reverse).
#pragma once

namespace graphics {

void InitializeModule();
void FinalizeModule();

}  // namespace graphics
