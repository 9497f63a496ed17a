// Text conversions of the package builder: command-line arguments and file names arrive as
// UTF-8, entry names are UTF-16, and the configuration is ANSI text in Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sfxpack {

// Throws std::runtime_error on a byte sequence that is not UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// No value when a character has no place in Windows-1252.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);
std::string Windows1252ToUtf8(std::string_view ansi);
bool IsAscii(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Text from a package made safe for a terminal: C0 controls and DEL become "\xNN", C1 controls
// (U+0080 to U+009F) "\u00NN", so no name or configuration line can send an escape sequence.
std::string EscapeControls(std::string_view utf8);

// A key under which names equal without regard to case, as Windows file systems see them, are
// equal: every letter of the Basic Multilingual Plane with a single upper case letter is folded
// to it.
std::u16string NameKey(std::u16string_view name);

}  // namespace sfxpack
