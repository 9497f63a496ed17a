// `sfxpack create`: the stub's executable image followed by the payload, written to a
// temporary file next to the package and renamed into place only when everything succeeded.
#pragma once

#include "CommandLine.h"
#include "Console.h"

namespace sfxpack {

// Throws Failure; a failed run leaves neither the package nor a temporary file behind.
void CreatePackage(const CreateCommand& command, const Console& console);

}  // namespace sfxpack
