#include "EntryNames.h"

#include "Text.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace sfxpack {
namespace {

std::u16string PathKey(std::u16string_view name) {
  std::u16string key = NameKey(name);
  std::replace(key.begin(), key.end(), u'/', u'\\');
  return key;
}

}  // namespace

std::vector<std::string> DuplicateNames(const std::vector<std::u16string>& names) {
  std::map<std::u16string, std::vector<std::u16string>> groups;
  std::vector<std::u16string> order;
  for (const std::u16string& name : names) {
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
    messages.push_back("duplicate entry names (Windows does not tell them apart by case): " + list +
                       "; the last one wins on extraction");
  }
  return messages;
}

bool SetupNamesAnEntry(const std::string& setupAnsi, const std::vector<std::u16string>& names) {
  const std::u16string key = PathKey(Utf8ToUtf16(Windows1252ToUtf8(setupAnsi)));
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& name) { return PathKey(name) == key; });
}

std::optional<std::string> SetupProblem(const std::string& setupAnsi, const std::vector<std::u16string>& names) {
  if (setupAnsi.empty()) return std::nullopt;
  const bool rooted = setupAnsi[0] == '\\' || setupAnsi[0] == '/';
  const bool drive = setupAnsi.size() >= 2 && setupAnsi[1] == ':' && std::isalpha(static_cast<unsigned char>(setupAnsi[0]));
  if (rooted || drive || SetupNamesAnEntry(setupAnsi, names)) return std::nullopt;
  return "Setup=" + Windows1252ToUtf8(setupAnsi) + " names no entry of the package";
}

}  // namespace sfxpack
