#include "PackageExtractor.h"

#include "EntryNames.h"
#include "Files.h"
#include "PackageReader.h"
#include "Text.h"

#include <algorithm>
#include <map>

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

// A symbolic link below `directory` on the way to `target` (the target itself included) would
// make the write land wherever the link points.
void RefuseLinks(const fs::path& directory, const fs::path& target) {
  fs::path level = directory;
  for (const fs::path& part : target.lexically_relative(directory)) {
    level /= part;
    if (IsLink(level))
      throw Failure("refusing to write through the symbolic link " + Quoted(level));
  }
}

// An entry named like the package, extracted beside it, would replace the package while it is
// being read.
void RefuseReplacingThePackage(const fs::path& packagePath, const fs::path& target) {
  std::error_code error;
  if (fs::equivalent(target, packagePath, error))
    throw Failure("cannot write " + Quoted(target) + ": it is the package being extracted");
}

// An entry that is also a folder of another entry, or a path below `directory` that meets a file
// where a folder must be (or a folder where the file goes), would stop the extraction half-way.
void RefuseFileFolderClashes(const fs::path& directory, const std::vector<payload::Entry>& entries) {
  // Names as this system takes them: "/" and "\\" alike, and on Windows as it forms them and
  // without regard to case.
  auto key = [](std::u16string_view name) {
#ifdef _WIN32
    return PathKey(name);
#else
    std::u16string k(name);
    std::replace(k.begin(), k.end(), u'/', u'\\');
    return k;
#endif
  };
  std::map<std::u16string, std::u16string> files;
  for (const payload::Entry& entry : entries) files.emplace(key(entry.name), entry.name);
  for (const payload::Entry& entry : entries) {
    const std::u16string path = key(entry.name);
    for (std::size_t at = path.find(u'\\'); at != std::u16string::npos; at = path.find(u'\\', at + 1))
      if (const auto file = files.find(path.substr(0, at)); file != files.end())
        throw Failure("refusing entry \"" + Utf16ToUtf8(entry.name) + "\": the entry \"" + Utf16ToUtf8(file->second) +
                      "\" is a file, not a folder");
    const fs::path target = TargetPath(directory, entry.name);
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(target, error)))
      throw Failure("cannot write " + Quoted(target) + ": it is a directory");
    for (fs::path folder = target.parent_path(); folder != directory && folder.has_relative_path();
         folder = folder.parent_path()) {
      const fs::file_status status = fs::symlink_status(folder, error);
      if (fs::exists(status) && !fs::is_directory(status))
        throw Failure("cannot create the folder " + Quoted(folder) + ": a file of that name exists");
    }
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

  // A drive that is not there: the C++ library would call it "File name too long".
  std::error_code error;
  if (const fs::path root = fs::absolute(directory, error).root_path(); !error && !fs::exists(root, error))
    throw Failure("cannot create the folder " + Quoted(directory) + ": there is no " + Quoted(root));
  for (const payload::Entry& entry : entries) {
    const fs::path target = TargetPath(directory, entry.name);
    RefuseLinks(directory, target);
    RefuseReplacingThePackage(packagePath, target);
  }
  RefuseFileFolderClashes(directory, entries);

  Progress progress(console.ProgressStream(), "Extracting " + Quoted(packagePath), total);
  for (const payload::Entry& entry : entries) {
    const fs::path target = TargetPath(directory, entry.name);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) throw Failure("cannot create the folder " + Quoted(target.parent_path()) + ": " + error.message());
    // An existing file is replaced by a new one: removed first, then created exclusively.
    if (fs::is_directory(fs::symlink_status(target, error))) throw Failure("cannot write " + Quoted(target) + ": it is a directory");
    AllowRemoval(target);
    fs::remove(target, error);
    if (error) throw Failure("cannot replace " + Quoted(target) + ": " + error.message());
    NewFile out(target);
    package.File().Stream().clear();
    package.File().Stream().seekg(static_cast<std::streamoff>(entry.start));
    CopyBytes(package.File().Stream(), Quoted(packagePath), out.Stream(), Quoted(target), entry.size, progress);
    out.Close(Quoted(target));
  }
}

}  // namespace sfxpack
