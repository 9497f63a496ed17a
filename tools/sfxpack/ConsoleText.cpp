#include "ConsoleText.h"

#include <windows.h>

#include <algorithm>

namespace sfxpack {

namespace {

// Bytes at the end of `text` that begin a character whose remaining bytes have not come yet.
std::size_t IncompleteTail(std::string_view text) {
  const std::size_t back = std::min<std::size_t>(text.size(), 3);
  for (std::size_t i = 1; i <= back; ++i) {
    const auto byte = static_cast<unsigned char>(text[text.size() - i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > i ? i : 0;
  }
  return 0;
}

// What the console takes in one call: older consoles refuse writes beyond their 64 KiB buffer.
constexpr int kMaxWrite = 8192;

}  // namespace

bool IsConsole(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

ConsoleTextBuffer::~ConsoleTextBuffer() {
  if (WriteComplete() && !pending_.empty()) {  // a character cut short stays as the replacement character
    const wchar_t replacement = 0xFFFD;
    DWORD written = 0;
    WriteConsoleW(console_, &replacement, 1, &written, nullptr);
  }
}

// Once a write has failed, the stream goes bad: the run then reports that its results could not
// be written.
ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return Append(std::string_view(&ch, 1)) ? c : traits_type::eof();
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text, std::streamsize count) {
  return Append(std::string_view(text, static_cast<std::size_t>(count))) ? count : 0;
}

int ConsoleTextBuffer::sync() { return WriteComplete() ? 0 : -1; }

bool ConsoleTextBuffer::Append(std::string_view text) {
  pending_.append(text);
  if (text.find('\n') != std::string_view::npos || pending_.size() >= kMaxWrite) return WriteComplete();
  return !failed_;
}

bool ConsoleTextBuffer::WriteComplete() {
  const std::size_t complete = pending_.size() - IncompleteTail(pending_);
  if (failed_ || complete == 0) return !failed_;
  // A byte that is not UTF-8 becomes U+FFFD, as the system converts it.
  const int length = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(complete), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(complete), wide.data(), length);
  pending_.erase(0, complete);
  for (std::size_t at = 0; at < wide.size();) {
    DWORD written = 0;
    auto n = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, kMaxWrite));
    if (n > 1 && IS_HIGH_SURROGATE(wide[at + n - 1])) --n;  // a pair goes in one write
    if (!WriteConsoleW(console_, wide.data() + at, n, &written, nullptr) || written == 0) {
      failed_ = true;
      break;
    }
    at += written;
  }
  return !failed_;
}

ConsoleRedirect::ConsoleRedirect(void* handle, std::ostream& stream) : stream_(stream) {
  if (!IsConsole(handle)) return;
  buffer_ = std::make_unique<ConsoleTextBuffer>(handle);
  original_ = stream_.rdbuf(buffer_.get());
}

ConsoleRedirect::~ConsoleRedirect() {
  if (!buffer_) return;
  stream_.flush();
  stream_.rdbuf(original_);
}

}  // namespace sfxpack
