// `sfxpack extract`: every entry of a package, the configuration included, written below a
// folder.
#pragma once

#include "Console.h"

#include <filesystem>

namespace sfxpack {

// Throws Failure. Every name is checked before anything is written, so a package with a name
// that would leave `directory` writes nothing.
void ExtractPackage(const std::filesystem::path& package, const std::filesystem::path& directory,
                    const Console& console);

}  // namespace sfxpack
