// The standard error of an sfxpack run on a terminal that runs `action` when the first
// percentage of progress is written: the package is being written then, its temporary file in
// place. What a test does there happens at the same point of every run, without waiting.
#pragma once

#include <cstdio>
#include <functional>
#include <streambuf>
#include <string>
#include <utility>

namespace testing_support {

class AtFirstPercentage : public std::streambuf {
 public:
  explicit AtFirstPercentage(std::function<void()> action) : action_(std::move(action)) {}
  std::string text;

 protected:
  int overflow(int c) override {
    if (c == EOF) return 0;
    const char ch = static_cast<char>(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<std::size_t>(n));
    if (action_ && text.find('%') != std::string::npos) std::exchange(action_, nullptr)();
    return n;
  }

 private:
  std::function<void()> action_;
};

}  // namespace testing_support
