// A percentage line on a terminal, updated in place while large inputs are copied.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace sfxpack {

// Only totals above this are worth a progress line.
inline constexpr std::uint64_t kProgressThreshold = 64ull << 20;

// True when stderr is a terminal.
bool StderrIsTerminal();

class Progress {
 public:
  // Shows nothing when `out` is null or `total` does not exceed kProgressThreshold.
  Progress(std::ostream* out, std::string label, std::uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Advance(std::uint64_t bytes);

 private:
  std::ostream* out_;
  std::string label_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  int shown_ = -1;
};

}  // namespace sfxpack
