/*
 * Compares entry names and the Setup value the way Windows resolves paths. FormedName trims the
 * parts of a name as FormedPart describes. PathKey combines that with NameKey and turns every '/'
 * into '\', so that equal keys mean the same path. DuplicateNames groups names by that key, and
 * SetupNamesAnEntry matches a resolved Setup against the entries' keys. LongNameWarning and
 * SetupProblem turn these checks into messages.
 */
#include "EntryNames.h"

#include "Text.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace sfxpack {
namespace {

// One part of a path as Windows forms it: the last loses all its trailing dots and spaces, any
// other a single trailing dot.
std::u16string_view FormedPart(std::u16string_view part, bool last) {
  // For example, the last part "a. ." becomes "a". An earlier "dir." becomes "dir", but ".", ".."
  // and "a.." stay as they are.
  if (last) {
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.remove_suffix(1);
  } else if (part.size() >= 2 && part.back() == u'.' && part[part.size() - 2] != u'.') {
    part.remove_suffix(1);
  }
  return part;
}

}  // namespace

std::u16string FormedName(std::u16string_view name) {
  std::u16string formed;
  std::size_t begin = 0;
  for (;;) {
    // Separators are copied as given and empty parts are kept, so "dir./x. " becomes "dir/x" and
    // "a//b" keeps both slashes.
    const std::size_t end = std::min(name.find_first_of(u"\\/", begin), name.size());
    formed += FormedPart(name.substr(begin, end - begin), end == name.size());
    if (end == name.size()) return formed;
    formed += name[end];
    begin = end + 1;
  }
}

std::u16string PathKey(std::u16string_view name) {
  std::u16string key = NameKey(FormedName(name));
  // This runs after NameKey, so "a/b" and "a\b" end up with the same key.
  std::replace(key.begin(), key.end(), u'/', u'\\');
  return key;
}

std::vector<std::string> DuplicateNames(const std::vector<std::u16string>& names) {
  std::map<std::u16string, std::vector<std::u16string>> groups;
  std::vector<std::u16string> order;
  for (const std::u16string& name : names) {
    // The map groups the names by key, and `order` keeps the keys in first-seen order so that the
    // messages follow the input order.
    auto& group = groups[PathKey(name)];
    if (group.empty()) order.push_back(PathKey(name));
    group.push_back(name);
  }
  std::vector<std::string> messages;
  for (const std::u16string& key : order) {
    const auto& group = groups[key];
    if (group.size() < 2) continue;
    std::string list;
    for (const std::u16string& name : group) list += (list.empty() ? "\"" : ", \"") + Utf16ToUtf8(name) + "\"";
    // True when every name in the group is spelled identically; otherwise the note about case is
    // added.
    const bool same =
        std::all_of(group.begin(), group.end(), [&](const std::u16string& name) { return name == group[0]; });
    messages.push_back(std::string("duplicate entry names") +
                       (same ? "" : " (Windows does not tell them apart by case)") + ": " + list +
                       "; the last one wins on extraction");
  }
  return messages;
}

namespace {

// The stub starts the folder's path joined with Setup, which Windows forms as it forms every
// path: runs of separators and "." parts go, ".." takes the part before it away, and each part
// is formed as FormedPart says. Nothing when the result is not a file inside the folder.
std::optional<std::u16string> FormedSetupName(std::u16string_view setup) {
  // A trailing separator names a folder, which is never an entry.
  if (setup.empty() || setup.back() == u'\\' || setup.back() == u'/') return std::nullopt;  // a folder
  std::vector<std::u16string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(setup.find_first_of(u"\\/", begin), setup.size());
    const std::u16string_view part = setup.substr(begin, end - begin);
    if (part == u"..") {
      // A ".." that would climb above the folder means the name is outside it: "a\..\..\x" gives
      // nothing, while "sub\..\setup.exe" gives "setup.exe".
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != u".") {
      // Empty parts, from doubled separators, are skipped along with ".".
      parts.emplace_back(FormedPart(part, end == setup.size()));
    }
    if (end == setup.size()) break;
    begin = end + 1;
  }
  // Nothing when no part is left ("x\.."), or when the last part forms to empty ("...").
  if (parts.empty() || parts.back().empty()) return std::nullopt;
  std::u16string name;
  for (const std::u16string& p : parts) name += (name.empty() ? u"" : u"\\") + p;
  return name;
}

}  // namespace

std::optional<std::string> LongNameWarning(std::u16string_view name) {
  constexpr std::size_t kMaxPath = 259;
  constexpr std::size_t kFolder = 38 + 1;  // "{GUID}\"
  constexpr std::size_t kUsualTemp = 64;   // "C:\Users\<name>\AppData\Local\Temp\", with room
  // Example: a name of 157 characters gives 157 + 39 + 64 = 260, which exceeds 259, so a warning
  // follows. Because 157 + 39 + 3 = 199 still fits, the message says the temporary folder's path
  // may have at most 259 − 39 − 157 = 63 characters.
  if (name.size() + kFolder + kUsualTemp <= kMaxPath) return std::nullopt;
  const std::string start = "entry \"" + Utf16ToUtf8(name) + "\": its name of " + std::to_string(name.size()) +
                            " characters fits in the 259 characters Windows allows in a path ";
  // A temporary folder's path has at least "C:\" (3 characters).
  if (name.size() + kFolder + 3 > kMaxPath) return start + "below no temporary folder, so the stub cannot extract it";
  return start + "only where the temporary folder's path has at most " + std::to_string(kMaxPath - kFolder - name.size()) +
         " (most users' has about 50), so the stub may fail to extract it";
}

bool SetupNamesAnEntry(const std::string& setupAnsi, const std::vector<std::u16string>& names) {
  // Setup is stored in Windows-1252, so it is converted to UTF-16 before it is compared with the
  // entry names.
  const std::optional<std::u16string> formed = FormedSetupName(Utf8ToUtf16(Windows1252ToUtf8(setupAnsi)));
  if (!formed) return false;
  const std::u16string key = PathKey(*formed);
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& name) { return PathKey(name) == key; });
}

std::optional<std::string> SetupProblem(const std::string& setupAnsi, const std::vector<std::u16string>& names) {
  if (setupAnsi.empty()) return std::nullopt;
  // A rooted Setup or one with a drive letter does not point into the folder, so no entry is
  // looked for and no problem is reported.
  const bool rooted = setupAnsi[0] == '\\' || setupAnsi[0] == '/';
  const bool drive = setupAnsi.size() >= 2 && setupAnsi[1] == ':' && std::isalpha(static_cast<unsigned char>(setupAnsi[0]));
  if (rooted || drive || SetupNamesAnEntry(setupAnsi, names)) return std::nullopt;
  std::string problem = "Setup=" + Windows1252ToUtf8(setupAnsi) + " names no entry of the package";
  if (!IsAscii(setupAnsi))
    problem += " when read in Windows-1252 (config.txt may be in another ANSI code page, which sfxpack cannot check)";
  return problem;
}

}  // namespace sfxpack
