/*
 * Turns the command's path arguments into the list of files to pack, each with the entry name the
 * stub will extract it under. CollectInputs expands each argument, then CollectInput sends a
 * directory to CollectDirectory, which accepts files only at its top level, and sends a file to
 * MakeInput directly. Every entry name passes through EntryPart and then MakeInput's checks. Once
 * all arguments are gathered, StoredOnce drops the earlier copies of a file given more than once,
 * so the order of the arguments decides which path is kept.
 */
#include "InputFiles.h"

#include "EntryNames.h"
#include "Files.h"
#include "Text.h"
#include "sfx/PayloadFormat.h"

#include <algorithm>
#include <map>

namespace sfxpack {
namespace fs = std::filesystem;
namespace {

// The last part of a path as an entry name; a name that cannot be converted to UTF-16 becomes a
// Failure that names the whole source path.
std::u16string EntryPart(const fs::path& part, const fs::path& source) {
  std::u16string name;
  try {
    name = Utf8ToUtf16(PathToUtf8(part));
  } catch (const std::runtime_error&) {
    throw Failure("the name of " + Quoted(source) + " is not valid UTF-8");
  }
  // A "\" inside one file name would split it into folders on Windows.
  if (name.find(u'\\') != std::u16string::npos)
    throw Failure("the name of " + Quoted(source) + " holds \"\\\", which is invalid in Windows file names");
  return name;
}

// The format's own rules, Windows' forming and the reserved configuration name are checked before
// the size is asked, so a badly named file fails without being touched; the size read here is the
// one the entry is packed with.
PackInput MakeInput(const fs::path& source, std::u16string name) {
  if (const std::string why = payload::CheckEntryName(name); !why.empty())
    throw Failure("cannot store " + Quoted(source) + " as \"" + Utf16ToUtf8(name) + "\": " + why);
  if (const std::u16string formed = FormedName(name); formed != name)
    throw Failure("cannot store " + Quoted(source) + " as \"" + Utf16ToUtf8(name) +
                  "\": Windows cuts the trailing dots and spaces of names, so the stub would extract it as \"" +
                  Utf16ToUtf8(formed) + "\"");
  if (payload::IsConfigName(name))
    throw Failure("cannot store " + Quoted(source) + " as an entry named \"" + Utf16ToUtf8(name) +
                  "\": that name is the configuration's; give the configuration with --config, from outside "
                  "the folders you pack");
  std::error_code error;
  const std::uintmax_t size = fs::file_size(source, error);
  if (error) throw Failure("cannot read " + Quoted(source) + ": " + error.message());
  if (size > static_cast<std::uintmax_t>(payload::kMaxEntrySize))
    throw Failure(Quoted(source) + " is 2 GiB or larger; an entry must be smaller");
  return {source, std::move(name), size};
}

void CheckListable(const fs::path& folder) {
  if (!CanList(folder))
    throw Failure("cannot read the directory " + Quoted(folder) +
                  ": its full path is too long for Windows to list it (more than 257 characters)");
}

void CollectDirectory(const fs::path& root, std::vector<PackInput>& inputs, const Console& console) {
  std::vector<std::pair<std::u16string, fs::path>> found;
  std::error_code error;
  CheckListable(root);
  // The loop stops at the first iteration error, which is reported after it.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::directory_entry& entry = *it;
    // An empty subfolder leaves nothing to extract; one with files is refused below.
    if (entry.is_directory()) {
      if (IsLink(entry.path())) {
        console.Warn("skipping " + Quoted(entry.path()) + ": a link to a directory");
        // Without this the iterator would descend into the folder the link leads to.
        it.disable_recursion_pending();
      } else {
        CheckListable(entry.path());  // it is listed next
      }
      continue;
    }
    if (!entry.is_regular_file())
      throw Failure(Quoted(entry.path()) + (IsLink(entry.path()) && !entry.exists() ? " is a link that leads nowhere"
                                                                                        : " is not a regular file"));
    // By the depth, not by the path: a root such as "\\?\C:\dist" is no plain prefix of its files.
    if (it.depth() != 0)
      throw Failure(Quoted(entry.path()) + " lies in a subfolder of " + Quoted(root) +
                    ": the stub extracts every entry into one folder and creates no subfolders");
    found.emplace_back(EntryPart(entry.path().filename(), entry.path()), entry.path());
  }
  if (error) throw Failure("cannot read the directory " + Quoted(root) + ": " + error.message());
  if (found.empty()) console.Warn("the directory " + Quoted(root) + " holds no files");
  // Pairs sort by name first, in UTF-16 code units, so "B.txt" comes before "a.txt".
  std::sort(found.begin(), found.end());
  for (auto& [name, source] : found) inputs.push_back(MakeInput(source, std::move(name)));
}

// A file given twice (by two paths, or by itself and in its folder) is stored once, where it is
// given last: of entries of one name the stub keeps the last, so the package extracts what it did
// with the repeats. Only inputs of the same name can be the same file.
std::vector<PackInput> StoredOnce(std::vector<PackInput> given, const Console& console) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> givenAgainAt(given.size(), kNone);
  std::map<std::u16string, std::vector<std::size_t>> kept;  // by name, from the last input back
  // Walks from the last input back; i-- > 0 visits every index down to 0 without wrapping.
  // Example: input 0 is "a.txt", 1 is "b.txt", 2 is a second path to the same a.txt; index 2 is
  // kept, then 1, and 0 finds 2 equivalent, so the result is b.txt followed by input 2.
  for (std::size_t i = given.size(); i-- > 0;) {
    std::vector<std::size_t>& sameName = kept[PathKey(given[i].name)];
    const auto later = std::find_if(sameName.begin(), sameName.end(), [&](std::size_t kept) {
      std::error_code error;
      // A comparison that fails, such as for a file that vanished, counts as not equivalent, so
      // both inputs stay.
      return fs::equivalent(given[kept].source, given[i].source, error);
    });
    if (later == sameName.end())
      sameName.push_back(i);
    else
      givenAgainAt[i] = *later;
  }
  std::vector<PackInput> inputs;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (givenAgainAt[i] == kNone) {
      inputs.push_back(std::move(given[i]));
      continue;
    }
    console.Warn(Quoted(given[i].source) + " is given again as " + Quoted(given[givenAgainAt[i]].source) +
                 "; it is stored once, where it is given last");
  }
  return inputs;
}

void CollectInput(const fs::path& source, std::vector<PackInput>& given, const Console& console) {
  std::error_code error;
  const fs::file_status status = fs::status(source, error);
  // A path whose status could not be read for a reason other than absence gets the system's
  // reason; a path that is simply absent gets "cannot find".
  if (!fs::exists(status))
    throw Failure(error && error != std::errc::no_such_file_or_directory
                      ? "cannot read " + Quoted(source) + ": " + error.message()
                      : "cannot find " + Quoted(source));
  if (fs::is_directory(status))
    CollectDirectory(source, given, console);
  else if (fs::is_regular_file(status))
    given.push_back(MakeInput(source, EntryPart(OwnName(source), source)));
  else
    throw Failure(Quoted(source) + " is not a regular file");
}

}  // namespace

std::vector<PackInput> CollectInputs(const std::vector<std::string>& argsUtf8, const Console& console) {
  std::vector<PackInput> given;
  for (const std::string& arg : argsUtf8) {
    const fs::path path = PathFromUtf8(arg);
    const std::vector<fs::path> sources = Expanded(path);
    // A pattern that matches nothing is an error rather than a silent empty contribution.
    if (sources.empty()) throw Failure("nothing matches " + Quoted(path));
    for (const fs::path& source : sources) CollectInput(source, given, console);
  }
  return StoredOnce(std::move(given), console);
}

}  // namespace sfxpack
