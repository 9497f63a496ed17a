// Extracted files proven on a thread of their own: a file is read back and compared with the
// package while the next one is copied, and the last one by this thread and the worker in
// halves, so the check costs the extraction little more than half the check of the last file.
#pragma once

#include "platform/Classes.h"
#include "platform/Threads.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace sfx {

using platform::String;

// Called on the checker's thread before it opens a file; tests hold the check back here, to
// rewrite the file when the worker is done with its part.
extern void (*EntryFileCheckStarting)(const String& fileName);

// An extracted file, held open for reading only until the setup program has ended.
struct THeldFile {
  String fileName;
  std::unique_ptr<platform::THandleStream> stream;
};

class TEntryFileChecker : public platform::TThread {
 public:
  // `package` is a reader of its own: the worker's reader moves on while a file is checked.
  explicit TEntryFileChecker(std::unique_ptr<platform::TStream> package);
  // Waits for the check under way and drops its file.
  ~TEntryFileChecker() override;

  // Starts the check of a closed file (see OpenVerifiedEntryFile) up to byte `upTo`; the
  // caller compares the rest, if any. The file checked before must have been collected.
  void Check(const String& fileName, std::int64_t start, std::int64_t size, std::int64_t upTo);
  // Whether `fileName` names the file under check, as the file system compares names.
  bool IsChecking(const String& fileName) const;
  // Waits for the check under way and returns its file, held; raises what the check raised.
  // Empty when no check is under way.
  std::optional<THeldFile> Collect();

 protected:
  void Execute() override;

 private:
  // Waits until no check is under way; what the last one left is in FHeld or FError.
  void WaitDone();

  std::unique_ptr<platform::TStream> FPackage;
  HANDLE FStarted;  // auto-reset: a check was handed over, or the thread is told to end
  HANDLE FDone;     // manual-reset: no check is under way
  bool FBusy = false;  // a check was handed over and not collected; the worker's side only
  bool FQuit = false;
  // Handed over by Check; read by the thread once FStarted is signalled.
  String FFileName;
  std::int64_t FStart = 0, FSize = 0, FUpTo = 0;
  // Left by the thread before it signals FDone.
  std::unique_ptr<platform::THandleStream> FHeld;
  std::exception_ptr FError;
};

}  // namespace sfx
