// sfxinfo_dump PACKAGE [DIR]: prints what the stub's reader finds in PACKAGE, in the layout of
// `sfxpack list`, and with DIR writes every entry's bytes below DIR as the reader locates them.
#include "PackageReader.h"
#include "Text.h"
#include "sfx/untSFX.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Widens or copies each code unit of the reader's string into a UTF-16 string, the form
// payload::Entry names take.
std::u16string U16(const platform::String& s) { return std::u16string(s.begin(), s.end()); }

void Extract(const sfx::TSfxInfo& info, const std::filesystem::path& dir) {
  // Opens the package a second time, to read entry bytes at the offsets the reader reports.
  const auto package = sfx::OpenPackage(info.FileName());
  for (int i = 0; i < info.FileCount(); ++i) {
    const sfx::TAttachInfo entry = info.Files(i);
    // Each entry's name becomes a path below DIR, and create_directories makes any folders that
    // name needs.
    const std::filesystem::path target = dir / std::filesystem::path(entry.FileName).make_preferred();
    std::filesystem::create_directories(target.parent_path());
    platform::TFileStream out(target.wstring(), platform::fmCreate);
    package->SetPosition(entry.StartPosition);
    out.CopyFrom(*package, entry.Size);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: sfxinfo_dump PACKAGE [DIR]\n", stderr);
    return 2;
  }
  try {
    const sfx::TSfxInfo info(argv[1]);
    std::vector<payload::Entry> entries;
    for (int i = 0; i < info.FileCount(); ++i) {
      const sfx::TAttachInfo entry = info.Files(i);
      // Offsets and sizes are narrowed to the widths that FormatListing takes.
      entries.push_back({U16(entry.FileName), static_cast<std::uint64_t>(entry.StartPosition),
                         static_cast<std::uint32_t>(entry.Size)});
    }
    // Stays unset unless an entry has a configuration name, so a package without one passes no
    // configuration.
    std::optional<std::vector<std::string>> config;
    if (std::any_of(entries.begin(), entries.end(), [](const payload::Entry& e) { return payload::IsConfigName(e.name); }))
      config.emplace();
    if (config)
      for (int i = 0; i < info.Config().Count(); ++i) config->push_back(sfxpack::Utf16ToUtf8(U16(info.Config()[i])));
    const std::string listing = sfxpack::FormatListing(static_cast<std::uint64_t>(info.DataStartPosition()), entries, config);
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    if (argc > 2) Extract(info, argv[2]);
  } catch (const platform::Exception& e) {
    std::fprintf(stderr, "%ls\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
