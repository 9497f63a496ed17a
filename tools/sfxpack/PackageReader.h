// An existing package opened for `list`, `verify` and `extract`: the stub's rule finds the
// payload, and the directory is read and checked against the file's size.
#pragma once

#include "Files.h"
#include "sfx/PayloadFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace sfxpack {

// Where the stub in `file` looks for its payload: the end of its image by the stub's own rule.
// Throws payload::FormatError saying why the file is no usable stub.
std::uint64_t PayloadStart(InputFile& file);

class PackageReader {
 public:
  // Throws Failure saying why the package cannot be read.
  explicit PackageReader(const std::filesystem::path& path);

  std::uint64_t DataStart() const { return dataStart_; }
  const std::vector<payload::Entry>& Entries() const { return entries_; }
  InputFile& File() { return file_; }

  // The bytes of the last entry named like the configuration, as the stub takes them; no value
  // when there is none.
  std::optional<std::string> ConfigText();

 private:
  InputFile file_;
  std::uint64_t dataStart_ = 0;
  std::vector<payload::Entry> entries_;
};

// The listing printed by `sfxpack list`: the payload start, the entries (offset, size, name)
// and the configuration lines, all as UTF-8.
std::string FormatListing(std::uint64_t dataStart, const std::vector<payload::Entry>& entries,
                          const std::optional<std::vector<std::string>>& configLines);

}  // namespace sfxpack
