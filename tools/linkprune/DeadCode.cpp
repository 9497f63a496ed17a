#include "tools/linkprune/DeadCode.h"

#include <sstream>

namespace linkprune {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "/usr/lib/.../libstdc++.a(string-inst.o)" -> "*/libstdc++.a:string-inst.o"; "dir/x.o" ->
// "*/x.o"; "x.o" -> "x.o". The separator stays, or "*x.o" would also discard "box.o".
// The link-time optimiser's output files have a temporary name that differs from link to link:
// "/tmp/ccIZCMcG.ltrans0.ltrans.o" -> "*.ltrans0.ltrans.o".
std::string FilePattern(std::string_view path) {
  std::string_view member;
  if (path.size() > 2 && path.back() == ')') {
    const std::size_t open = path.rfind('(');
    if (open != std::string_view::npos) {
      member = path.substr(open + 1, path.size() - open - 2);
      path = path.substr(0, open);
    }
  }
  bool cut = false;  // the pattern matches what ends in what is left of the path
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) {
    cut = true;
    path.remove_prefix(slash);
  }
  if (member.empty() && path.ends_with(".ltrans.o")) {
    const std::size_t dot = path.substr(0, path.size() - std::string_view(".ltrans.o").size()).rfind('.');
    if (dot != std::string_view::npos) {
      cut = true;
      path.remove_prefix(dot);
    }
  }
  std::string pattern(cut ? "*" : "");
  pattern += path;
  if (!member.empty()) {
    pattern += ':';
    pattern += member;
  }
  return pattern;
}

// The unwinder and the personality routine are reached only through unwind information.
bool MustStay(std::string_view section, std::string_view file) {
  return section.find("personality") != std::string_view::npos ||
         file.find("eh_personality.o") != std::string_view::npos || file.find("libgcc_eh.a") != std::string_view::npos ||
         file.find("libgcc.a") != std::string_view::npos;
}

bool IsCode(std::string_view section) {
  return section == ".text" || section.starts_with(".text$") || section.starts_with(".text.");
}

}  // namespace

std::optional<std::vector<TInputSection>> DeadCode(std::string_view map) {
  constexpr std::string_view kList = "\nDiscarded input sections\n";
  const std::size_t start = map.find(kList);
  if (start == std::string_view::npos) return std::nullopt;
  std::vector<TInputSection> dead;
  std::istringstream lines{std::string(map.substr(start + kList.size()))};
  std::string line;
  std::string pending;  // a long section name stands on its own line, its address on the next
  while (std::getline(lines, line)) {
    const std::string_view text = Trim(line);
    if (text.empty()) continue;
    if (line[0] != ' ') break;  // the next part of the map
    std::string_view section;
    std::string_view rest;
    if (text.starts_with("0x")) {
      section = pending;
      rest = text;
    } else {
      const std::size_t space = text.find_first_of(" \t");
      if (space == std::string_view::npos) {
        pending = std::string(text);
        continue;
      }
      section = text.substr(0, space);
      rest = Trim(text.substr(space));
    }
    // rest: "0xADDRESS 0xSIZE FILE"
    std::istringstream fields{std::string(rest)};
    std::string address, size, file;
    fields >> address >> size;
    std::getline(fields, file);
    const std::string_view path = Trim(file);
    if (!section.empty() && !path.empty() && IsCode(section) && !MustStay(section, path))
      dead.push_back({std::string(section), FilePattern(path)});
    pending.clear();
  }
  return dead;
}

std::string DiscardScript(const std::vector<TInputSection>& dead) {
  std::string script = "SECTIONS\n{\n  /DISCARD/ : {\n";
  for (const TInputSection& s : dead) {
    script += "    \"" + s.File + "\"(\"" + s.Section + "\")\n";
    if (s.Section.starts_with(".text$"))
      script += "    \"" + s.File + "\"(\".eh_frame$" + s.Section.substr(6) + "\")\n";
  }
  script += "  }\n}\nINSERT BEFORE .text;\n";
  return script;
}

}  // namespace linkprune
