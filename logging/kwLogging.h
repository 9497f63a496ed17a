// Thread-safe writers of a plain-text diagnostic log: a base writer that turns lines (optionally
// prefixed by a time stamp and the writing thread's id), separators, headers and error reports
// into bytes; a writer that sends those bytes to a stream it owns; and a writer that keeps them in
// memory, where they can be read back, cleared or saved to a file.
//
// The log's content is bytes in the system's ANSI code page (characters the code page lacks
// become its default character) with CR LF line ends and no byte-order mark; reading it back
// converts from the same code page.
//
// Reference counting: writers are created with std::make_shared and used through
// std::shared_ptr to one of the interfaces below, whose count changes atomically; a writer is
// destroyed when its last reference goes. Another interface of the same writer is reached with
// std::dynamic_pointer_cast, which gives null when the writer does not implement it.
//
// Locking: every unit of text (a byte, a line end, a string with its prefixes, a line, a
// separator, a header, an error report, a time stamp, a thread id) is written whole under the
// writer's re-entrant lock, so no other thread's bytes fall inside it. WriteStrings takes the lock
// per line. Reading, clearing, saving and Shutdown take the lock as well; once a writer is shut
// down, writes are dropped and its stream operations see an empty log.
#pragma once

#include "platform/Classes.h"
#include "platform/DateTimeFormat.h"
#include "platform/SyncObjs.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace logging {

using platform::String;

enum class TkwLogOption : std::uint8_t { loWriteTimeStamp, loWriteThreadId };
using enum TkwLogOption;

// A set of options in one byte, bit n standing for the option of value n; empty by default.
class TkwLogOptions {
 public:
  constexpr TkwLogOptions() = default;
  constexpr TkwLogOptions(std::initializer_list<TkwLogOption> options) {
    for (const TkwLogOption option : options) bits_ |= Bit(option);
  }
  constexpr bool Contains(TkwLogOption option) const { return (bits_ & Bit(option)) != 0; }

 private:
  static constexpr std::uint8_t Bit(TkwLogOption option) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(option));
  }
  std::uint8_t bits_ = 0;
};
static_assert(sizeof(TkwLogOptions) == 1);

// Strings are UTF-16 (std::wstring_view); byte strings are ANSI text (std::string_view).
class IkwLog {
 public:
  virtual ~IkwLog() = default;

  virtual bool Live() = 0;
  virtual void Shutdown() = 0;
  virtual String ToString() = 0;
  virtual void Write(const void* buffer, std::size_t count) = 0;
  virtual void WriteByte(std::uint8_t value) = 0;
  virtual void WriteCRLF() = 0;
  virtual void WriteException(const platform::Exception& E) = 0;
  virtual void WriteHeader(std::wstring_view S) = 0;
  virtual void WriteSeparator() = 0;
  virtual void WriteLine(std::wstring_view AFormatLine, std::initializer_list<platform::FormatArg> AArgs,
                         TkwLogOptions AOptions = {}) = 0;
  virtual void WriteLine(std::wstring_view S, TkwLogOptions AOptions = {}) = 0;
  virtual void WriteString(std::wstring_view AFormatLine, std::initializer_list<platform::FormatArg> AArgs,
                           TkwLogOptions AOptions = {}) = 0;
  virtual void WriteString(std::wstring_view S, TkwLogOptions AOptions = {}) = 0;
  virtual void WriteLine(std::string_view S, TkwLogOptions AOptions = {}) = 0;
  virtual void WriteString(std::string_view S, TkwLogOptions AOptions = {}) = 0;
  virtual void WriteStrings(const platform::TStringList& AStrings) = 0;
  virtual void WriteThreadId() = 0;
  virtual void WriteTimeStamp() = 0;
};

class IkwLogStream : public virtual IkwLog {
 public:
  virtual bool IsEmpty() = 0;
};

class IkwMemoryLog : public virtual IkwLogStream {
 public:
  virtual void SaveToFile(const String& AFileName) = 0;
  virtual void Clear() = 0;
};

// The base writer: formats every unit into bytes and hands them to DoWrite under its lock.
class TkwLogEx : public virtual IkwLog {
 public:
  TkwLogEx() = default;
  TkwLogEx(const TkwLogEx&) = delete;
  TkwLogEx& operator=(const TkwLogEx&) = delete;

  // Holding it keeps other threads from writing, e.g. to keep several units together.
  platform::TCriticalSection& Lock() { return FLock; }

  bool Live() override;
  void Shutdown() override;
  // The base writer keeps no text: empty.
  String ToString() override;
  void Write(const void* buffer, std::size_t count) override;
  void WriteByte(std::uint8_t value) override;
  void WriteCRLF() override;
  // "Error: <class name> - <message>" with time stamp and thread id; when the error carries a
  // stack trace, followed by a separator, the trace as a line and a separator.
  void WriteException(const platform::Exception& E) override;
  // A separator, the text as a line, a separator.
  void WriteHeader(std::wstring_view S) override;
  // 120 "-" and a line end.
  void WriteSeparator() override;
  void WriteLine(std::wstring_view AFormatLine, std::initializer_list<platform::FormatArg> AArgs,
                 TkwLogOptions AOptions = {}) override;
  void WriteLine(std::wstring_view S, TkwLogOptions AOptions = {}) override;
  void WriteString(std::wstring_view AFormatLine, std::initializer_list<platform::FormatArg> AArgs,
                   TkwLogOptions AOptions = {}) override;
  void WriteString(std::wstring_view S, TkwLogOptions AOptions = {}) override;
  void WriteLine(std::string_view S, TkwLogOptions AOptions = {}) override;
  // The time stamp (loWriteTimeStamp), the thread id (loWriteThreadId), then the bytes of S.
  void WriteString(std::string_view S, TkwLogOptions AOptions = {}) override;
  void WriteStrings(const platform::TStringList& AStrings) override;
  // "[Thread: " ThreadIdText "] ".
  void WriteThreadId() override;
  // TimeStampText of the local time, then a blank.
  void WriteTimeStamp() override;

 protected:
  // Stores bytes; called under the lock, and only while the writer is live.
  virtual void DoWrite(const void* buffer, std::size_t count) = 0;

 private:
  platform::TCriticalSection FLock;
  std::atomic<bool> FLive{true};
};

// Writes to a stream it owns, at the stream's current position. Shutdown frees the stream.
class TkwLogStreamEx : public TkwLogEx, public virtual IkwLogStream {
 public:
  explicit TkwLogStreamEx(std::unique_ptr<platform::TStream> AStream);

  // True when the stream is empty or freed.
  bool IsEmpty() override;
  void Shutdown() override;
  // The whole stream converted from the ANSI code page (empty once freed); the stream is left at
  // its end, so later writes append.
  String ToString() override;

 protected:
  // The count the stream accepted is not checked; its errors reach the caller.
  void DoWrite(const void* buffer, std::size_t count) override;

  // Null after Shutdown; used only under the lock.
  std::unique_ptr<platform::TStream> FStream;
};

// Keeps the log in a growing block of memory.
class TkwMemoryLogEx : public TkwLogStreamEx, public virtual IkwMemoryLog {
 public:
  TkwMemoryLogEx();

  // Creates or replaces the file with the log's bytes (none once shut down); raises the
  // platform's file errors.
  void SaveToFile(const String& AFileName) override;
  // Empties the log, so writing starts again at the beginning; nothing once shut down.
  void Clear() override;
};

// The thread id's text in a log: "Main" for the program's main thread, otherwise the number
// right-aligned in at least four characters.
String ThreadIdText(DWORD threadId);

// The time stamp's text in a log, "[yyyy.MM.dd hh:mm:ss:zzz]", with the ":" given by `settings`.
String TimeStampText(const SYSTEMTIME& time, const platform::TFormatSettings& settings);

}  // namespace logging
