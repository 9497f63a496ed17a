/*
 * Builds, splits and checks the text of config.txt. MakeConfigText turns the --setup and --title
 * values from UTF-8 into Windows-1252 lines. SplitConfigLines and ConfigValue read lines back as
 * the stub does. UntitledWarning and ConfigWarnings use those two functions to say what the stub
 * will make of a stored config.txt.
 */
#include "ConfigText.h"

#include "Text.h"

#include <algorithm>
#include <stdexcept>

namespace sfxpack {
namespace {

std::string ConfigLine(std::string_view key, const std::string& valueUtf8) {
  // A line break in a value would start another Name=Value line, so it is refused before the
  // encoding is checked.
  if (valueUtf8.find_first_of("\r\n") != std::string::npos)
    throw std::runtime_error("the " + std::string(key) + " holds a line break");
  const std::optional<std::string> ansi = Utf8ToWindows1252(valueUtf8);
  if (!ansi)
    throw std::runtime_error("the " + std::string(key) +
                             " holds a character that the ANSI code page Windows-1252 cannot encode");
  return std::string(key) + "=" + *ansi + "\r\n";
}

// UTF-8 as Western text has it: Latin-1 letters and signs (lead bytes C2 and C3) or punctuation
// such as ’ – … € (E2). In Windows-1252 these read "Â", "Ã" and "â" followed by signs, which ANSI
// text hardly ever holds, while other valid UTF-8 ("É’" is C9 92) may well be ANSI text.
bool LooksLikeUtf8(const std::string& line) {
  try {
    // Used only as a validity test: invalid UTF-8 throws, and the converted text is discarded.
    Utf8ToUtf16(line);
  } catch (const std::runtime_error&) {
    return false;
  }
  // For example, "Größe" holds C3 B6 and is flagged, while valid UTF-8 that uses only other lead
  // bytes is taken for ANSI text.
  return line.find_first_of("\xC2\xC3\xE2") != std::string::npos;
}

}  // namespace

std::string MakeConfigText(const std::optional<std::string>& setupUtf8, const std::optional<std::string>& titleUtf8) {
  std::string text;
  // Setup comes before Title; with neither option given, the text is empty.
  if (setupUtf8) text += ConfigLine("Setup", *setupUtf8);
  if (titleUtf8) text += ConfigLine("Title", *titleUtf8);
  return text;
}

std::vector<std::string> SplitConfigLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    lines.emplace_back(text.substr(begin, end - begin));
    // CR LF advances two bytes and a lone CR or LF one, so "a\r\n\r\nb" gives "a", "" and "b". A
    // break at the very end adds no empty line, and empty text gives no lines.
    begin = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::optional<std::string> ConfigValue(const std::vector<std::string>& lines, std::string_view key) {
  for (const std::string& line : lines) {
    const std::size_t equals = line.find('=');
    // The name is split at the first "=" and not trimmed: "Setup=a=b" gives "a=b", but "Setup =x"
    // does not match "Setup".
    if (equals != std::string::npos && EqualsIgnoringAsciiCase(std::string_view(line).substr(0, equals), key))
      return line.substr(equals + 1);
  }
  return std::nullopt;
}

std::optional<std::string> UntitledWarning(const std::optional<std::string>& configText) {
  // An empty Title line is treated the same as a missing one.
  const std::optional<std::string> title = configText ? ConfigValue(SplitConfigLines(*configText), "Title") : std::nullopt;
  if (title && !title->empty()) return std::nullopt;
  return std::string("no Title: the window's title bar will read \"fmSfxForm\"");
}

std::vector<std::string> ConfigWarnings(const std::optional<std::string>& configText) {
  const std::string startsNothing = ": the stub extracts the entries and starts nothing";
  const std::string saveAnsi = "save it in the ANSI code page (Notepad: \"ANSI\")";
  if (!configText) return {"no config.txt" + startsNothing};
  const std::vector<std::string> lines = SplitConfigLines(*configText);
  std::vector<std::string> warnings;
  // Only one encoding warning is given, checked in this order: zero bytes, then the byte order
  // mark, then the first line that is not ASCII.
  if (configText->find('\0') != std::string::npos) {
    // What an editor saves as "Unicode": the stub finds none of its lines.
    warnings.push_back("config.txt is UTF-16 text (it holds zero bytes), which the stub reads in the ANSI code page "
                       "and finds no line in; " + saveAnsi);
  } else if (configText->starts_with("\xEF\xBB\xBF")) {
    warnings.push_back("config.txt starts with a UTF-8 byte order mark, which the stub reads as part of the first "
                       "line's name; " + saveAnsi);
  } else {
    for (const std::string& line : lines) {
      if (IsAscii(line)) continue;
      if (LooksLikeUtf8(line))
        warnings.push_back("config.txt is UTF-8 text, which the stub reads in the ANSI code page: on a Western "
                           "system the line \"" + line + "\" reads \"" + Windows1252ToUtf8(line) + "\"; " + saveAnsi);
      // Only the first non-ASCII line decides; the scan stops whether or not it warned.
      break;
    }
  }
  const std::optional<std::string> setup = ConfigValue(lines, "Setup");
  // The Setup check runs after any encoding warning, so a UTF-16 file usually gets both warnings.
  if (!setup || setup->empty()) warnings.push_back("config.txt names no Setup" + startsNothing);
  return warnings;
}

}  // namespace sfxpack
