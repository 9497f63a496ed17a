// Start-up and shut-down of the look-and-feel modules, in their order (shut-down in reverse):
// the palette notifiers, the painters manager with its five painters, the root look-and-feel,
// the visual-styles library and the theme manager.
#pragma once

namespace lookandfeel {

void InitializeModule();
void FinalizeModule();

}  // namespace lookandfeel
