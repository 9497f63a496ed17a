/*
 * Runs file checks on a worker thread. Check stores the name and range, then signals FStarted; the
 * thread opens the file locked, compares bytes [0, upTo) through its own package reader, and
 * leaves the held stream or the exception before signalling FDone. Collect waits on FDone and
 * returns that result or rethrows it.
 */
#include "sfx/EntryFileChecker.h"

#include "platform/IOUtils.h"
#include "sfx/EntryFile.h"

#include <utility>

namespace sfx {

void (*EntryFileCheckStarting)(const String& fileName) = nullptr;

TEntryFileChecker::TEntryFileChecker(std::unique_ptr<platform::TStream> package)
    : FPackage(std::move(package)),
      FStarted(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      FDone(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  // The destructor will not run if construction fails, so any event already made is closed here.
  if (FStarted == nullptr || FDone == nullptr) {
    const DWORD error = GetLastError();
    if (FStarted) CloseHandle(FStarted);
    if (FDone) CloseHandle(FDone);
    platform::RaiseLastOSError(error);
  }
  try {
    Start();
  } catch (...) {
    CloseHandle(FStarted);
    CloseHandle(FDone);
    throw;
  }
}

TEntryFileChecker::~TEntryFileChecker() {
  // A check under way is finished first; the thread then wakes on FStarted, sees FQuit and
  // returns.
  WaitDone();
  FQuit = true;
  SetEvent(FStarted);
  WaitFor();
  CloseHandle(FStarted);
  CloseHandle(FDone);
}

void TEntryFileChecker::Execute() {
  for (;;) {
    WaitForSingleObject(FStarted, INFINITE);
    if (FQuit) return;
    try {
      if (EntryFileCheckStarting) EntryFileCheckStarting(FFileName);
      auto held = OpenLockedEntryFile(FFileName, FSize);
      CompareEntryBytes(FFileName, *held, *FPackage, FStart, 0, FUpTo);
      held->SetPosition(0);
      FHeld = std::move(held);
    } catch (...) {
      FError = std::current_exception();
    }
    SetEvent(FDone);
  }
}

void TEntryFileChecker::WaitDone() { WaitForSingleObject(FDone, INFINITE); }

void TEntryFileChecker::Check(const String& fileName, std::int64_t start, std::int64_t size, std::int64_t upTo) {
  FFileName = fileName;
  FStart = start;
  FSize = size;
  FUpTo = upTo;
  FBusy = true;
  // FDone is reset before FStarted is signalled, so a WaitDone after Check cannot pass on the
  // previous check's signal.
  ResetEvent(FDone);
  SetEvent(FStarted);
}

bool TEntryFileChecker::IsChecking(const String& fileName) const {
  return FBusy && platform::SameFileName(FFileName, fileName);
}

std::optional<THeldFile> TEntryFileChecker::Collect() {
  if (!FBusy) return std::nullopt;
  WaitDone();
  FBusy = false;
  // The error is cleared as it is rethrown, so the next check starts without it.
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
  return THeldFile{std::move(FFileName), std::move(FHeld)};
}

}  // namespace sfx
