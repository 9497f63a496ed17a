// `sfxpack verify`: the structure checks of a package.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sfxpack {

struct Verdict {
  std::vector<std::string> errors;  // any error makes the package bad
  std::vector<std::string> warnings;
  std::size_t entries = 0;
  std::string signature;  // whether the package is signed, and whether the signature covers the payload

  bool Good() const { return errors.empty(); }
};

// The stub's rule finds the payload, the directory is well formed, every name can be extracted,
// there is at most one configuration and its Setup names an entry; duplicate names and a
// missing configuration are warnings. A signature must lie behind the payload: only then does
// it cover it.
Verdict VerifyPackage(const std::filesystem::path& path);

}  // namespace sfxpack
