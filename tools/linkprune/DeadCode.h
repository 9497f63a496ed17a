// Reads the code a first link found unreachable from its map, and writes the linker script
// that discards it in the real link (see linkprune.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linkprune {

struct TInputSection {
  std::string Section;  // ".text$_ZN..."
  std::string File;     // "*libplatform.a:FormText.cpp.obj" or "*main.cpp.obj": a linker script file pattern
  bool operator==(const TInputSection&) const = default;
};

// The code sections of the map's "Discarded input sections", apart from what must stay (see
// linkprune.cpp). Nothing when the map has no such list.
std::optional<std::vector<TInputSection>> DeadCode(std::string_view map);

// A script that the linker reads besides its default one: a /DISCARD/ statement placed before
// .text with each dead section and the unwind section of each dead .text$<name>.
std::string DiscardScript(const std::vector<TInputSection>& dead);

}  // namespace linkprune
