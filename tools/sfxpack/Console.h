// Where a command writes: results to `out`, warnings, errors and progress to `err`.
#pragma once

#include <ostream>
#include <string>

namespace sfxpack {

struct Console {
  std::ostream& out;
  std::ostream& err;
  bool terminal = false;  // err is a terminal: show progress

  void Warn(const std::string& text) const { err << "sfxpack: warning: " << text << '\n'; }
  void Error(const std::string& text) const { err << "sfxpack: error: " << text << '\n'; }
  std::ostream* ProgressStream() const { return terminal ? &err : nullptr; }
};

}  // namespace sfxpack
