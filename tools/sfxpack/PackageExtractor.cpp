#include "PackageExtractor.h"

#include "EntryNames.h"
#include "PackageReader.h"
#include "Text.h"

namespace sfxpack {
namespace fs = std::filesystem;
namespace {

// The entry's path below `directory`; both "\" and "/" separate folders in a name.
fs::path TargetPath(const fs::path& directory, std::u16string_view name) {
  fs::path target = directory;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = name.find_first_of(u"\\/", begin);
    target /= PathFromUtf8(Utf16ToUtf8(name.substr(begin, end - begin)));
    if (end == std::u16string_view::npos) return target;
    begin = end + 1;
  }
}

}  // namespace

void ExtractPackage(const fs::path& packagePath, const fs::path& directory, const Console& console) {
  PackageReader package(packagePath);
  const std::vector<payload::Entry>& entries = package.Entries();
  std::vector<std::u16string> names;
  std::uint64_t total = 0;
  for (const payload::Entry& entry : entries) {
    if (const std::string why = payload::CheckEntryName(entry.name); !why.empty())
      throw Failure("refusing entry \"" + Utf16ToUtf8(entry.name) + "\": " + why);
    names.push_back(entry.name);
    total += entry.size;
  }
  for (const std::string& message : DuplicateNames(names)) console.Warn(message);

  Progress progress(console.ProgressStream(), "Extracting " + Quoted(packagePath), total);
  for (const payload::Entry& entry : entries) {
    const fs::path target = TargetPath(directory, entry.name);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) throw Failure("cannot create the folder " + Quoted(target.parent_path()) + ": " + error.message());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure("cannot write " + Quoted(target));
    package.File().Stream().clear();
    package.File().Stream().seekg(static_cast<std::streamoff>(entry.start));
    CopyBytes(package.File().Stream(), Quoted(packagePath), out, Quoted(target), entry.size, progress);
    out.close();
    if (!out) throw Failure("cannot write " + Quoted(target));
  }
}

}  // namespace sfxpack
