// Text for a Windows console. A console shows the bytes it is given in its own code page (437 or
// 850 unless the user changed it), so the UTF-8 that sfxpack writes would show "Größe.dat" as
// "Gr├╢├ƒe.dat". Written to a console, text goes as UTF-16; to a pipe or a file it stays UTF-8.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace sfxpack {

bool IsConsole(void* handle);

// Writes UTF-8 to a console as UTF-16, line by line and on every flush. A character split
// between two writes waits for its remaining bytes.
class ConsoleTextBuffer : public std::streambuf {
 public:
  explicit ConsoleTextBuffer(void* console) : console_(console) {}
  ~ConsoleTextBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool Append(std::string_view text);
  bool WriteComplete();

  void* console_;
  std::string pending_;
  bool failed_ = false;
};

// While it lives, `stream` writes through a ConsoleTextBuffer when `handle` is a console; then
// the stream is flushed and gets its own buffer back.
class ConsoleRedirect {
 public:
  ConsoleRedirect(void* handle, std::ostream& stream);
  ~ConsoleRedirect();
  ConsoleRedirect(const ConsoleRedirect&) = delete;
  ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

 private:
  std::ostream& stream_;
  std::unique_ptr<ConsoleTextBuffer> buffer_;
  std::streambuf* original_ = nullptr;
};

}  // namespace sfxpack
