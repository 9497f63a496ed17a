// The files a package is made of: each FILE argument, or the files below a directory argument,
// with the entry names they get.
#pragma once

#include "Console.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sfxpack {

struct PackInput {
  std::filesystem::path source;
  std::u16string name;
  std::uint64_t size = 0;
};

// Throws Failure for a missing input, one that is neither a file nor a directory, a name that
// cannot be an entry name, a file of kMaxEntrySize bytes or more, and a file named like the
// configuration entry. Files below a directory come in the order of their names.
std::vector<PackInput> CollectInputs(const std::vector<std::string>& argsUtf8, const Console& console);

}  // namespace sfxpack
