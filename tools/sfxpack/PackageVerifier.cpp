#include "PackageVerifier.h"

#include "ConfigText.h"
#include "EntryNames.h"
#include "PackageReader.h"
#include "Text.h"

namespace sfxpack {

Verdict VerifyPackage(const std::filesystem::path& path) {
  Verdict verdict;
  std::optional<PackageReader> package;
  try {
    package.emplace(path);
  } catch (const Failure& e) {
    verdict.errors.push_back(e.what());
    return verdict;
  }
  const std::vector<payload::Entry>& entries = package->Entries();
  verdict.entries = entries.size();

  std::vector<std::u16string> names;
  std::size_t configs = 0;
  for (const payload::Entry& entry : entries) {
    if (const std::string why = payload::CheckEntryName(entry.name); !why.empty())
      verdict.errors.push_back("entry \"" + Utf16ToUtf8(entry.name) + "\": " + why);
    if (payload::IsConfigName(entry.name))
      ++configs;
    else
      names.push_back(entry.name);
  }
  if (configs > 1)
    verdict.errors.push_back(std::to_string(configs) + " configuration entries; the stub would use only the last");
  verdict.warnings = DuplicateNames(names);

  const std::optional<std::string> config = package->ConfigText();
  if (!config) {
    verdict.warnings.push_back("no config.txt: the stub extracts the entries and starts nothing");
    return verdict;
  }
  const std::optional<std::string> setup = ConfigValue(SplitConfigLines(*config), "Setup");
  if (!setup || setup->empty())
    verdict.warnings.push_back("config.txt names no Setup: the stub extracts the entries and starts nothing");
  else if (const auto problem = SetupProblem(*setup, names))
    verdict.errors.push_back(*problem);
  return verdict;
}

}  // namespace sfxpack
