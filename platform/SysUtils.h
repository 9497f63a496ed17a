// The run-time library's basics: strings, the error classes a user can read, Format, and the
// system's messages and code page.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

using String = std::wstring;

// The general error kind: a class name and a message, both shown to the user as they stand.
class Exception {
 public:
  explicit Exception(String message) : message_(std::move(message)) {}
  virtual ~Exception() = default;
  virtual const wchar_t* ClassName() const { return L"Exception"; }
  const String& Message() const { return message_; }
  // Where the error was raised, as text; empty where no stack trace is available (the default).
  virtual String StackTrace() const { return {}; }

 private:
  String message_;
};

#define PLATFORM_ERROR_CLASS(Name, Base)                            \
  class Name : public Base {                                        \
   public:                                                          \
    using Base::Base;                                               \
    const wchar_t* ClassName() const override { return L## #Name; } \
  }

PLATFORM_ERROR_CLASS(EOutOfMemory, Exception);
PLATFORM_ERROR_CLASS(EStreamError, Exception);
PLATFORM_ERROR_CLASS(EFileStreamError, EStreamError);
PLATFORM_ERROR_CLASS(EFOpenError, EFileStreamError);
PLATFORM_ERROR_CLASS(EFCreateError, EFileStreamError);
PLATFORM_ERROR_CLASS(EReadError, EStreamError);
PLATFORM_ERROR_CLASS(EWriteError, EStreamError);

// Raised with the fixed texts the platform uses.
[[noreturn]] void RaiseReadError();
[[noreturn]] void RaiseWriteError();
[[noreturn]] void RaiseFOpenError(const String& fileName, DWORD error);
[[noreturn]] void RaiseFCreateError(const String& fileName, DWORD error);

// The decimal digits of a number, with a "-" before a negative one.
String IntToStr(std::int64_t value);

// One argument of Format: a number or a text.
using FormatArg = std::variant<std::int64_t, String>;

// Format with the directives %s, %d (with an optional width, e.g. %4d) and %%.
String Format(std::wstring_view format, std::initializer_list<FormatArg> args);

// The system's text for an error code, without trailing blanks, line breaks and periods.
String SysErrorMessage(DWORD error);

// Conversions through the system's ANSI code page.
String AnsiToString(std::string_view ansi);
std::string StringToAnsi(std::wstring_view text);

// Whether two file names name the same file as the file system compares them: ordinal, without
// regard to case.
bool SameFileName(const String& a, const String& b);
// Orders file names so that names SameFileName takes for one file are equivalent: a map's key.
struct TFileNameLess {
  bool operator()(const String& a, const String& b) const;
};

// The full path of the running executable, from the system (not from the command line, which
// the caller chooses), of any length.
String ModuleFileName();

// The id of the user-interface thread: the one that started the process.
DWORD MainThreadID();

}  // namespace platform
