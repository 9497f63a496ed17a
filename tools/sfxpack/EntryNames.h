// Checks across the entry names of a package, made as Windows sees names: without regard to
// case, with "/" and "\" alike, without the trailing dots and spaces it cuts from names.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sfxpack {

// `name` as Windows forms a path: a part that ends in a single dot loses it ("a.\b" is "a\b"),
// and the last part loses all its trailing dots and spaces ("a.txt. " is "a.txt").
std::u16string FormedName(std::u16string_view name);

// The key under which Windows takes two names for one file: formed, without regard to case, "/"
// and "\\" alike.
std::u16string PathKey(std::u16string_view name);

// One message for every group of names that Windows takes for one file: equal without regard to
// case once formed.
std::vector<std::string> DuplicateNames(const std::vector<std::u16string>& names);

// A warning for a name so long that, below the stub's extraction folder (%TEMP%\{GUID}\), the
// path fits in the 259 characters Windows allows only where the temporary folder's own path has
// fewer than 64: most users' (about 50) still fit, some do not.
std::optional<std::string> LongNameWarning(std::u16string_view name);

// Whether the Setup value of the configuration (Windows-1252 text) names one of `names`; the
// stub starts it from the folder it extracted the entries into.
bool SetupNamesAnEntry(const std::string& setupAnsi, const std::vector<std::u16string>& names);

// Why a Setup value will not find its program after extraction, or nothing: an absolute path
// (rooted or with a drive) names a program outside the package and is taken as it stands; a
// relative one must name an entry. The value is read in Windows-1252; beyond ASCII the stub may
// read it in another code page, so for such a value the answer is only likely.
std::optional<std::string> SetupProblem(const std::string& setupAnsi, const std::vector<std::u16string>& names);

}  // namespace sfxpack
