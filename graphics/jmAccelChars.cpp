/*
 * Converts between captions with ampersand accelerator marks and the text they show. Quoting
 * doubles each ampersand, so removing the marks from a quoted text gives back the original.
 */
#include "graphics/jmAccelChars.h"

namespace graphics {

platform::String RemoveAccelChars(const platform::String& text) {
  platform::String result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      result += text[i];
    } else if (i + 1 < text.size()) {
      result += text[++i];
    } else {
      result += L'_';
    }
  }
  return result;
}

platform::String QuoteAccelChars(const platform::String& text) {
  platform::String result;
  for (const wchar_t c : text) {
    if (c == L'&') result += L'&';
    result += c;
  }
  return result;
}

}  // namespace graphics
