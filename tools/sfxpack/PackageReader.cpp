/*
 * Opens an existing package, finds where its payload begins by handing the file's head to
 * payload::InspectStub, and reads the entry directory from that offset. A PackageReader keeps the
 * open file, that offset and the entries for its callers. ConfigText reads the configuration's
 * bytes on demand from the same file. FormatListing turns an offset, the entries and optional
 * configuration lines into the text of a listing.
 */
#include "PackageReader.h"

#include "Text.h"

#include <cstdio>

namespace sfxpack {

std::uint64_t PayloadStart(InputFile& file) {
  std::uint8_t head[payload::kHeadSize] = {};
  // A file shorter than kHeadSize is read only up to its size, and the span passed on is cut to
  // match, so InspectStub sees only bytes that exist.
  const std::size_t available = file.Size() < sizeof head ? static_cast<std::size_t>(file.Size()) : sizeof head;
  file.ReadAt(0, head, available);
  return payload::InspectStub(std::span(head, available), file.Size()).dataStart;
}

PackageReader::PackageReader(const std::filesystem::path& path) : file_(path) {
  try {
    dataStart_ = PayloadStart(file_);
    // A payload start equal to the file size means nothing was appended to the stub; this is
    // reported as a format error rather than read as an empty directory.
    if (dataStart_ == file_.Size())
      throw payload::FormatError("nothing follows the executable image (a stub without a payload)");
    FileSource source(file_);
    entries_ = payload::ReadDirectory(source, dataStart_);
  } catch (const payload::FormatError& e) {
    // Format errors from either step become one Failure naming the file; other exception types
    // pass through unchanged.
    throw Failure(Quoted(path) + " is not a valid package: " + e.what());
  }
}

std::optional<std::string> PackageReader::ConfigText() {
  std::optional<std::string> text;
  for (const payload::Entry& entry : entries_) {
    if (!payload::IsConfigName(entry.name)) continue;
    if (entry.size > payload::kMaxConfigSize)
      throw Failure("config.txt is larger than 1 MiB (" + std::to_string(entry.size) + " bytes); the stub refuses it");
    // Each matching entry replaces the text read before it, so with several configuration entries
    // the last one wins.
    text.emplace(entry.size, '\0');
    file_.ReadAt(entry.start, text->data(), text->size());
  }
  return text;
}

std::string FormatListing(std::uint64_t dataStart, const std::vector<payload::Entry>& entries,
                          const std::optional<std::vector<std::string>>& configLines) {
  std::string text = "Payload at offset " + std::to_string(dataStart) + ", " + std::to_string(entries.size()) +
                     (entries.size() == 1 ? " entry\n" : " entries\n");
  if (!entries.empty()) text += "      offset        size  name\n";
  for (const payload::Entry& entry : entries) {
    char numbers[40];
    std::snprintf(numbers, sizeof numbers, "%12llu %11lu  ", static_cast<unsigned long long>(entry.start),
                  static_cast<unsigned long>(entry.size));
    text += numbers + EscapeControls(Utf16ToUtf8(entry.name)) + "\n";
  }
  if (!configLines) return text + "No configuration\n";
  text += "Configuration:\n";
  for (const std::string& line : *configLines) text += "  " + EscapeControls(line) + "\n";
  return text;
}

}  // namespace sfxpack
