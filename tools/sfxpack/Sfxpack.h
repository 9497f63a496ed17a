// The sfxpack program without its entry point: runs one command line and returns the exit code.
#pragma once

#include "Console.h"

#include <string>
#include <vector>

namespace sfxpack {

// `args` are the arguments after the program name, as UTF-8.
int Run(const std::vector<std::string>& args, const Console& console);

}  // namespace sfxpack
