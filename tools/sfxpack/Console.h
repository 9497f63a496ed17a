// Where a command writes: results to `out`, warnings, errors and progress to `err`.
#pragma once

#include "Text.h"

#include <ostream>
#include <string>

namespace sfxpack {

struct Console {
  std::ostream& out;
  std::ostream& err;
  bool terminal = false;  // err is a terminal: show progress

  // Messages quote names and lines from packages: they are escaped for the terminal.
  void Warn(const std::string& text) const { err << "sfxpack: warning: " << EscapeControls(text) << '\n'; }
  void Error(const std::string& text) const { err << "sfxpack: error: " << EscapeControls(text) << '\n'; }
  std::ostream* ProgressStream() const { return terminal ? &err : nullptr; }
};

}  // namespace sfxpack
