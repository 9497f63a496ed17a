// The accelerator marks of captions, as every caption measures them.
#pragma once

#include "platform/SysUtils.h"

namespace graphics {

// The text as drawn with the prefix shown: each ampersand is dropped and the character after it
// kept (so "&&" leaves one "&"); one at the very end shows as an underscore.
platform::String RemoveAccelChars(const platform::String& text);

// A text to be shown as it stands in a caption that shows its prefix: each ampersand doubled.
platform::String QuoteAccelChars(const platform::String& text);

}  // namespace graphics
