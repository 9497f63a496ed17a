// A file written under a name of its own and removed unless it is kept: also when the run is
// ended from outside (Ctrl-C, a closed terminal or console window, a signal to end).
#pragma once

#include <filesystem>

namespace sfxpack {

class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The file has been put in place under another name: nothing is removed any more.
  void Keep();

 private:
  std::filesystem::path path_;
};

#ifdef _WIN32
// What the console handler does before the run ends. Called by tests, as Wine delivers no
// console events to a program without a terminal.
void RemoveTemporaryFileAsTheConsoleEndsTheRun();
#endif

}  // namespace sfxpack
