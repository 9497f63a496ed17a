/*
 * Implements the log writers. Each text call is reduced step by step: wide formatting, then
 * conversion to ANSI, then prefixing, then Write. Write is the only place that reaches the
 * subclass's DoWrite, and only while the writer is live. Most methods take the re-entrant lock
 * even when their caller already holds it, so the pieces of a compound unit stay together. The
 * stream writer owns its stream, frees it on Shutdown and reads it back whole. The memory writer
 * adds saving and clearing over a memory stream.
 */
#include "kwLogging.h"

#include <string>

namespace logging {

using platform::TCriticalSectionGuard;

namespace {
constexpr std::size_t kSeparatorWidth = 120;
}  // namespace

String ThreadIdText(DWORD threadId) {
  // The main thread is named rather than numbered. Other ids are padded to four characters, so 123
  // gives " 123" and 12345 stays "12345".
  if (threadId == platform::MainThreadID()) return L"Main";
  return platform::Format(L"%4d", {static_cast<std::int64_t>(threadId)});
}

String TimeStampText(const SYSTEMTIME& time, const platform::TFormatSettings& settings) {
  return platform::FormatDateTime(L"[yyyy.MM.dd hh:mm:ss:zzz]", time, settings);
}

// Read without the lock; the flag is atomic.
bool TkwLogEx::Live() { return FLive; }

void TkwLogEx::Shutdown() {
  // Taken under the lock, so a write already inside Write finishes before the flag drops, and
  // every later write is dropped.
  TCriticalSectionGuard guard(FLock);
  FLive = false;
}

String TkwLogEx::ToString() { return {}; }

void TkwLogEx::Write(const void* buffer, std::size_t count) {
  TCriticalSectionGuard guard(FLock);
  // Bytes reach DoWrite only through this line; once the writer is shut down they are discarded
  // without error.
  if (FLive) DoWrite(buffer, count);
}

void TkwLogEx::WriteByte(std::uint8_t value) {
  TCriticalSectionGuard guard(FLock);
  // The lock is re-entrant, so taking it here and again in Write cannot deadlock.
  Write(&value, 1);
}

void TkwLogEx::WriteCRLF() {
  // Holding the lock across both calls keeps CR and LF adjacent.
  TCriticalSectionGuard guard(FLock);
  WriteByte(13);
  WriteByte(10);
}

void TkwLogEx::WriteException(const platform::Exception& E) {
  TCriticalSectionGuard guard(FLock);
  WriteLine(platform::Format(L"Error: %s - %s", {String(E.ClassName()), E.Message()}),
            {loWriteTimeStamp, loWriteThreadId});
  const String stackTrace = E.StackTrace();
  // An empty trace writes only the error line.
  if (stackTrace.empty()) return;
  WriteSeparator();
  WriteLine(stackTrace);
  WriteSeparator();
}

void TkwLogEx::WriteHeader(std::wstring_view S) {
  TCriticalSectionGuard guard(FLock);
  WriteSeparator();
  WriteLine(S);
  WriteSeparator();
}

// Goes through the byte-string WriteLine, so the dashes need no conversion and get no prefixes.
void TkwLogEx::WriteSeparator() { WriteLine(std::string(kSeparatorWidth, '-')); }

void TkwLogEx::WriteLine(std::wstring_view AFormatLine, std::initializer_list<platform::FormatArg> AArgs,
                         TkwLogOptions AOptions) {
  // Formatting happens before any lock is taken; only the final byte write is serialized.
  WriteLine(platform::Format(AFormatLine, AArgs), AOptions);
}

void TkwLogEx::WriteLine(std::wstring_view S, TkwLogOptions AOptions) {
  // Converts to the ANSI code page and continues in the byte-string overload.
  WriteLine(platform::StringToAnsi(S), AOptions);
}

void TkwLogEx::WriteString(std::wstring_view AFormatLine, std::initializer_list<platform::FormatArg> AArgs,
                           TkwLogOptions AOptions) {
  WriteString(platform::Format(AFormatLine, AArgs), AOptions);
}

void TkwLogEx::WriteString(std::wstring_view S, TkwLogOptions AOptions) {
  WriteString(platform::StringToAnsi(S), AOptions);
}

void TkwLogEx::WriteLine(std::string_view S, TkwLogOptions AOptions) {
  TCriticalSectionGuard guard(FLock);
  WriteString(S, AOptions);
  WriteCRLF();
}

void TkwLogEx::WriteString(std::string_view S, TkwLogOptions AOptions) {
  TCriticalSectionGuard guard(FLock);
  // Prefixes are written before the text and under the same lock hold, so they stay attached to
  // it.
  if (AOptions.Contains(loWriteTimeStamp)) WriteTimeStamp();
  if (AOptions.Contains(loWriteThreadId)) WriteThreadId();
  // Empty text still writes the requested prefixes.
  if (!S.empty()) Write(S.data(), S.size());
}

void TkwLogEx::WriteStrings(const platform::TStringList& AStrings) {
  for (int i = 0; i < AStrings.Count(); ++i) WriteLine(AStrings[i]);
}

void TkwLogEx::WriteThreadId() {
  TCriticalSectionGuard guard(FLock);
  WriteString(L"[Thread: ");
  WriteString(ThreadIdText(GetCurrentThreadId()));
  WriteString(L"] ");
}

// The clock is read under the lock, so the stamps follow the order of the lines.
void TkwLogEx::WriteTimeStamp() {
  TCriticalSectionGuard guard(FLock);
  SYSTEMTIME now;
  GetLocalTime(&now);
  // The format settings are read from the user locale on every stamp.
  WriteString(TimeStampText(now, platform::TFormatSettings::FromUserLocale()));
  WriteString(L" ");
}

TkwLogStreamEx::TkwLogStreamEx(std::unique_ptr<platform::TStream> AStream) : FStream(std::move(AStream)) {}

bool TkwLogStreamEx::IsEmpty() {
  // A freed stream counts as empty.
  TCriticalSectionGuard guard(Lock());
  return !FStream || FStream->Size() == 0;
}

void TkwLogStreamEx::Shutdown() {
  TCriticalSectionGuard guard(Lock());
  // Writing is stopped before the stream is freed, both within one lock hold, so DoWrite never
  // runs on a null stream.
  TkwLogEx::Shutdown();
  FStream.reset();
}

String TkwLogStreamEx::ToString() {
  TCriticalSectionGuard guard(Lock());
  if (!FStream) return {};
  // Seeking to the end gives the size; the read that follows leaves the position at the end.
  const std::int64_t size = FStream->Seek(0, platform::SeekOrigin::soEnd);
  FStream->SetPosition(0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  FStream->ReadBuffer(bytes.data(), bytes.size());
  return platform::AnsiToString(bytes);
}

// Runs only while the writer is live, and the stream is freed only after that ends, so FStream is
// set here.
void TkwLogStreamEx::DoWrite(const void* buffer, std::size_t count) { FStream->Write(buffer, count); }

TkwMemoryLogEx::TkwMemoryLogEx() : TkwLogStreamEx(std::make_unique<platform::TMemoryStream>()) {}

void TkwMemoryLogEx::SaveToFile(const String& AFileName) {
  TCriticalSectionGuard guard(Lock());
  // The file is opened before the null check, so a shut-down log still creates or empties it.
  platform::TFileStream file(AFileName, platform::fmCreate);
  if (!FStream) return;
  // The cast depends on FStream having been created as a TMemoryStream, by the constructor or by
  // Clear.
  const auto& bytes = static_cast<platform::TMemoryStream&>(*FStream).Bytes();
  file.WriteBuffer(bytes.data(), bytes.size());
}

void TkwMemoryLogEx::Clear() {
  TCriticalSectionGuard guard(Lock());
  // Replaces the stream with a fresh one. Nothing happens once the writer is shut down, so Clear
  // cannot bring a freed stream back.
  if (FStream) FStream = std::make_unique<platform::TMemoryStream>();
}

}  // namespace logging
