// The extraction worker: copies the payload into a new folder under the temporary folder,
// starts the setup program elevated, waits for it, reports a failure, removes the folder and
// closes the window.
#pragma once

#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "sfx/EntryFileChecker.h"
#include "sfx/ExtractionFolder.h"
#include "sfx/ProgressReporter.h"

#include <atomic>
#include <map>
#include <memory>

namespace logging {
class IkwLog;
}

namespace sfx {

using platform::String;

class TfmSfxForm;

// Exit codes of the process.
inline constexpr int kExitNothingStarted = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitCancelled = 1223;  // the user cancelled or declined elevation

// Called between closing a written file and reopening it for reading; tests rewrite the file
// here, as another process could.
extern void (*EntryFileClosed)(const String& fileName);

class TExtractingThread : public platform::TThread {
 public:
  explicit TExtractingThread(TfmSfxForm* form);

  bool Finished() const { return FFinished; }
  const String& TempFolder() const { return FTempFolder; }

 protected:
  void Execute() override;

 private:
  void DoProgress(std::int64_t position, std::int64_t maxValue);
  void DoProgressFile(const String& fileName);
  void Extract();
  // `lastAside`: no file after this one is large enough to be checked aside.
  void CopyEntry(platform::TStream& source, const String& destination, std::int64_t start, std::int64_t size,
                 TProgressReporter& progress, std::int64_t done, bool lastAside);
  // Waits for the file under check and holds it; raises what its check raised.
  void CollectChecked();
  int RunSetup(logging::IkwLog& log);
  // Shuts the log down, releases and removes the extracted files, sets the exit code and closes
  // the window.
  void Finish(logging::IkwLog& log, int exitCode) noexcept;

  std::atomic<bool> FFinished{false};
  String FTempFolder;
  TfmSfxForm* FForm;
  // Made for the first file large enough to be checked aside.
  std::unique_ptr<TEntryFileChecker> FChecker;
  // Every extracted file stays open, shared for reading only, until the setup program has
  // ended: no unelevated process can swap a file before the elevated one reads it. By name, as
  // a later entry of the same name replaces the file.
  std::map<String, std::unique_ptr<platform::THandleStream>, platform::TFileNameLess> FExtracted;
  // Held from its creation until it is removed.
  std::unique_ptr<TExtractionFolder> FFolder;
};

}  // namespace sfx
