#include "SysUtils.h"

#include <vector>

namespace platform {

namespace {
// Initialised before the entry point runs, on the thread that runs it.
const DWORD gMainThreadID = GetCurrentThreadId();
}  // namespace

DWORD MainThreadID() { return gMainThreadID; }

bool SameFileName(const String& a, const String& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool TFileNameLess::operator()(const String& a, const String& b) const {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
}

void RaiseReadError() { throw EReadError(L"Stream read error"); }

void RaiseWriteError() { throw EWriteError(L"Stream write error"); }

void RaiseFOpenError(const String& fileName, DWORD error) {
  throw EFOpenError(Format(L"Cannot open file \"%s\". %s", {fileName, SysErrorMessage(error)}));
}

void RaiseFCreateError(const String& fileName, DWORD error) {
  throw EFCreateError(Format(L"Cannot create file \"%s\". %s", {fileName, SysErrorMessage(error)}));
}

// Written out here rather than through the C library's formatting, which would bring its whole
// printf machinery into the stub.
String IntToStr(std::int64_t value) {
  wchar_t digits[21];
  wchar_t* p = digits + 21;
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  String text(p, digits + 21);
  if (value < 0) text.insert(0, 1, L'-');
  return text;
}

String Format(std::wstring_view format, std::initializer_list<FormatArg> args) {
  String out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') {
      out += format[i];
      continue;
    }
    if (++i < format.size() && format[i] == L'%') {
      out += L'%';
      continue;
    }
    std::size_t width = 0;
    while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') width = width * 10 + (format[i++] - L'0');
    if (i >= format.size() || next == args.end()) break;
    String text = std::holds_alternative<String>(*next) ? std::get<String>(*next)
                                                         : IntToStr(std::get<std::int64_t>(*next));
    ++next;
    if (text.size() < width) text.insert(0, width - text.size(), L' ');
    out += text;
  }
  return out;
}

String SysErrorMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  String text(buffer ? buffer : L"", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

String AnsiToString(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  String text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), text.data(), n);
  return text;
}

std::string StringToAnsi(std::wstring_view text) {
  if (text.empty()) return {};
  // A character the code page lacks becomes its default character, never a look-alike: "\u0141"
  // (L with stroke) would otherwise read "L", and a path in a log would name another file. A few
  // code pages refuse the flag (UTF-8 as the system's ANSI code page, the stateful ones): they
  // are converted without it, UTF-8 having no character to miss.
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int length = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    n = WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  }
  std::string ansi(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), length, ansi.data(), n, nullptr, nullptr);
  return ansi;
}

String ModuleFileName() {
  String path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
