/*
 * Checks an existing package and records every finding in a Verdict as an error or a warning
 * instead of stopping at the first. VerifyPackage returns early only when the package cannot be
 * opened or its configuration cannot be read. The checks run in this order: opening through
 * PackageReader, the signature's place relative to the payload, each entry name, the count of
 * configuration entries, duplicate names, and then the configuration text and its Setup value.
 */
#include "PackageVerifier.h"

#include "ConfigText.h"
#include "EntryNames.h"
#include "PackageReader.h"
#include "Signature.h"
#include "Text.h"

namespace sfxpack {
namespace {

void CheckSignature(PackageReader& package, Verdict& verdict) {
  std::uint8_t head[payload::kHeadSize];
  package.File().ReadAt(0, head, sizeof head);
  const CertificateTable table = ReadCertificateTable(head);
  if (!table.Present()) {
    verdict.signature = "not signed";
    return;
  }
  // The payload ends where the last entry in directory order ends, not the largest end. With no
  // entries it ends 4 bytes past the data start. For example, entries ending at 5000 and then 1000
  // give 1000.
  std::uint64_t payloadEnd = package.DataStart() + 4;
  for (const payload::Entry& entry : package.Entries()) payloadEnd = entry.start + entry.size;
  // Widened to 64 bits before adding, so an offset and a size near the 32-bit limit cannot wrap
  // around.
  const std::uint64_t end = std::uint64_t{table.offset} + table.size;
  // A table that starts inside the payload or runs past the end of the file cannot be one appended
  // behind the payload.
  if (table.offset < payloadEnd || end > package.File().Size()) {
    verdict.signature = "signed (Authenticode), but the signature is damaged";
    verdict.errors.push_back("the security entry names a certificate table at offset " + std::to_string(table.offset) +
                             ", size " + std::to_string(table.size) + ", but the payload ends at offset " +
                             std::to_string(payloadEnd) + " and the file at " + std::to_string(package.File().Size()) +
                             ": sign the package after creating it, and use a stub packed by this sfxpack");
    return;
  }
  // Here the table lies wholly behind the payload and inside the file, so only trailing bytes are
  // left to check.
  if (end < package.File().Size()) {
    verdict.signature = "signed (Authenticode), but bytes follow the signature";
    verdict.errors.push_back(std::to_string(package.File().Size() - end) +
                             " bytes follow the signature: they were added after signing, so Windows will find the "
                             "signature invalid; sign the package again");
    return;
  }
  verdict.signature = "signed (Authenticode); the signature lies behind the payload and covers it";
}

}  // namespace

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
  CheckSignature(*package, verdict);

  std::vector<std::u16string> names;
  std::size_t configs = 0;
  for (const payload::Entry& entry : entries) {
    // Each entry gets at most one name finding: an unusable name, else a folder separator, else a
    // name Windows would shorten.
    if (const std::string why = payload::CheckEntryName(entry.name); !why.empty())
      verdict.errors.push_back("entry \"" + Utf16ToUtf8(entry.name) + "\": " + why);
    else if (entry.name.find_first_of(u"\\/") != std::u16string::npos)
      verdict.errors.push_back("entry \"" + Utf16ToUtf8(entry.name) +
                               "\": the stub creates no subfolders, so it cannot extract this entry");
    else if (const std::u16string formed = FormedName(entry.name); formed != entry.name)
      verdict.warnings.push_back("entry \"" + Utf16ToUtf8(entry.name) + "\": Windows cuts trailing dots and spaces, so the stub extracts it as \"" +
                                 Utf16ToUtf8(formed) + "\"");
    // The long-name check applies to every entry, whichever branch above was taken.
    if (const auto longName = LongNameWarning(entry.name)) verdict.warnings.push_back(*longName);
    // Configuration entries are counted separately and kept out of the names that duplicates and
    // Setup are checked against.
    if (payload::IsConfigName(entry.name))
      ++configs;
    else
      names.push_back(entry.name);
  }
  if (configs > 1)
    verdict.errors.push_back(std::to_string(configs) + " configuration entries; the stub would use only the last");
  for (std::string& duplicate : DuplicateNames(names)) verdict.warnings.push_back(std::move(duplicate));

  std::optional<std::string> config;
  try {
    // ConfigText throws when the configuration exceeds the size limit; the verdict then ends with
    // that error and skips the configuration checks below.
    config = package->ConfigText();
  } catch (const Failure& e) {
    verdict.errors.push_back(e.what());
    return verdict;
  }
  if (const auto untitled = UntitledWarning(config)) verdict.warnings.push_back(*untitled);
  for (std::string& warning : ConfigWarnings(config)) verdict.warnings.push_back(std::move(warning));
  const std::optional<std::string> setup = config ? ConfigValue(SplitConfigLines(*config), "Setup") : std::nullopt;
  if (const auto problem = setup ? SetupProblem(*setup, names) : std::nullopt)
    (IsAscii(*setup) ? verdict.errors : verdict.warnings).push_back(*problem);
  return verdict;
}

}  // namespace sfxpack
