// The text of "config.txt": Name=Value lines in the ANSI code page, as the stub reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sfxpack {

// "Setup=..." and "Title=..." lines for the options that were given, each ending in CR LF, in
// Windows-1252. Throws std::runtime_error when a value holds a line break or a character that
// Windows-1252 cannot encode.
std::string MakeConfigText(const std::optional<std::string>& setupUtf8, const std::optional<std::string>& titleUtf8);

// Lines end at CR LF, a lone CR or a lone LF; a last line without a break is kept.
std::vector<std::string> SplitConfigLines(std::string_view text);

// The value of the first line whose name (the part before its first "=") equals `key` without
// regard to ASCII case; no value when no line defines it.
std::optional<std::string> ConfigValue(const std::vector<std::string>& lines, std::string_view key);

// A warning when the configuration (none when the package has no config.txt) gives no Title: the
// stub's window then keeps the caption of its design, which means nothing to a user.
std::optional<std::string> UntitledWarning(const std::optional<std::string>& configText);

// Warnings about what else the stub will make of the configuration: nothing to start (no
// config.txt, or no Setup in it), or text that is not in an ANSI code page: UTF-16, a UTF-8 byte
// order mark (which the stub reads as part of the first line's name), or UTF-8 beyond ASCII.
std::vector<std::string> ConfigWarnings(const std::optional<std::string>& configText);

}  // namespace sfxpack
