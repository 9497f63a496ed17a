#include "sfx/ExtractingThread.h"

#include "logging/kwLogging.h"
#include "platform/IOUtils.h"
#include "sfx/ElevatedLaunch.h"
#include "sfx/EntryFile.h"
#include "sfx/ExtractionFolder.h"
#include "sfx/PayloadFormat.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"

namespace sfx {

using namespace platform;

namespace {

// What the cleanup waits for files that a process which has just ended still holds.
constexpr unsigned kCleanupRetryMs = 2000;

std::uint64_t TickCount() { return GetTickCount64(); }

// Thrown when the user cancels; not an error of the general kind, so nothing is logged or shown.
struct Cancelled {};

bool IsConfig(const String& name) { return payload::IsConfigName(std::u16string(name.begin(), name.end())); }

// A file larger than one copy chunk: its copy takes long enough for its name to be read, and it
// is checked on the checker's thread.
bool IsLarge(std::int64_t size) { return size > static_cast<std::int64_t>(TStream::kCopyBufferSize); }

// Entry names come from the package: they must not leave the extraction folder.
void CheckEntryName(const String& name) {
  if (!payload::CheckEntryName(std::u16string(name.begin(), name.end())).empty())
    throw EInOutArgumentException(L"Invalid characters in path");
}

}  // namespace

void (*EntryFileClosed)(const String& fileName) = nullptr;

TExtractingThread::TExtractingThread(TfmSfxForm* form) : FForm(form) { Start(); }

void TExtractingThread::DoProgress(std::int64_t position, std::int64_t maxValue) {
  Synchronize([&] { FForm->SetProgress(position, maxValue); });
}

void TExtractingThread::DoProgressFile(const String& fileName) {
  Synchronize([&] { FForm->SetProgressFile(fileName); });
}

void TExtractingThread::Execute() {
  const std::shared_ptr<logging::IkwMemoryLog> log = std::make_shared<logging::TkwMemoryLogEx>();
  int exitCode = kExitError;  // what stands when something other than an error escapes
  // The final steps run on every path out of here.
  struct FinalSteps {
    TExtractingThread& thread;
    logging::IkwLog& log;
    const int& exitCode;
    ~FinalSteps() { thread.Finish(log, exitCode); }
  } finalSteps{*this, *log, exitCode};

  if (SfxInfo->FileCount() == 0) {
    exitCode = kExitNothingStarted;
    return;
  }
  try {
    Extract();
    Synchronize([this] { FForm->Hide(); });
    exitCode = RunSetup(*log);
  } catch (const Exception& e) {
    log->WriteLine(L"%s %s", {String(e.ClassName()), e.Message()});
    Synchronize([&] { FForm->ShowError(log->ToString()); });
  } catch (const Cancelled&) {
    exitCode = kExitCancelled;
  }
}

void TExtractingThread::Finish(logging::IkwLog& log, int exitCode) noexcept {
  log.Shutdown();
  FChecker.reset();
  FExtracted.clear();  // the files are released before they are removed
  FFolder.reset();
  FFinished = true;
  if (!FTempFolder.empty() && TDirectory::Exists(FTempFolder)) TDirectory::Delete(FTempFolder, kCleanupRetryMs);
  SetExitCode(exitCode);
  try {
    Synchronize([this] { FForm->Close(); });
  } catch (...) {
    // Closing reports nothing; the window goes with the application in any case.
  }
}

void TExtractingThread::Extract() {
  const int count = SfxInfo->FileCount();
  std::int64_t total = 0;
  for (int i = 0; i < count; ++i) total += SfxInfo->Files(i).Size;
  TProgressReporter progress([this](std::int64_t position, std::int64_t maxValue) { DoProgress(position, maxValue); },
                             [this](const String& fileName) { DoProgressFile(fileName); }, &TickCount);
  progress.Start(total);
  std::int64_t done = 0;

  int lastAside = -1;
  for (int i = 0; i < count; ++i)
    if (!IsConfig(SfxInfo->Files(i).FileName) && IsLarge(SfxInfo->Files(i).Size)) lastAside = i;

  FFolder = std::make_unique<TExtractionFolder>();
  FTempFolder = FFolder->Path();
  const auto source = OpenPackage(SfxInfo->FileName());
  for (int i = 0; i < count; ++i) {
    const TAttachInfo entry = SfxInfo->Files(i);
    if (IsConfig(entry.FileName)) continue;
    if (Terminated()) throw Cancelled();
    progress.EntryStarted(entry.FileName, IsLarge(entry.Size));
    CheckEntryName(entry.FileName);
    // As the system names the file: "a.txt." and "a.txt" are one file, and the later entry wins.
    CopyEntry(*source, TPath::GetFullPath(TPath::Combine(FTempFolder, entry.FileName)), entry.StartPosition,
              entry.Size, progress, done, i == lastAside);
    done += entry.Size;
    progress.EntryDone(done);
  }
  progress.Finish();
  CollectChecked();
  if (Terminated()) throw Cancelled();
}

void TExtractingThread::CopyEntry(TStream& source, const String& destination, std::int64_t start,
                                  std::int64_t size, TProgressReporter& progress, std::int64_t done, bool lastAside) {
  // A later entry of the same name replaces the earlier file, which is still held open.
  if (FChecker && FChecker->IsChecking(destination)) CollectChecked();
  FExtracted.erase(destination);
  try {
    TFileStream target(destination, fmCreate);
    CopyEntryBytes(source, start, size, target, [&](std::int64_t copied) {
      if (Terminated()) throw Cancelled();
      progress.ChunkCopied(done + copied);
    });
  } catch (const Cancelled&) {
    DeleteFileW(destination.c_str());
    throw;
  }
  if (EntryFileClosed) EntryFileClosed(destination);
  // From now on the file is held for reading only, so nobody can change it before the setup
  // program has run; what it holds by then must be the entry's bytes. A large file is checked
  // while the next entry is copied; a small one at once, as handing it to the checker's thread
  // would cost more than the check.
  if (!IsLarge(size)) {
    FExtracted.insert_or_assign(destination, OpenVerifiedEntryFile(destination, source, start, size));
    return;
  }
  if (!FChecker) FChecker = std::make_unique<TEntryFileChecker>(OpenPackage(SfxInfo->FileName()));
  CollectChecked();
  // After the last such file no copy is left to overlap its check: rather than wait for it, the
  // worker compares the second half while the checker compares the first.
  const std::int64_t upTo = lastAside ? size / 2 : size;
  FChecker->Check(destination, start, size, upTo);
  if (upTo == size) return;
  auto held = OpenLockedEntryFile(destination, size);
  CompareEntryBytes(destination, *held, source, start, upTo, size);
  // The checker may not have opened the file yet: until its handle replaces this one, this one
  // keeps writers out, or the half compared here could be rewritten unseen.
  FExtracted.insert_or_assign(destination, std::move(held));
}

void TExtractingThread::CollectChecked() {
  if (!FChecker) return;
  if (auto held = FChecker->Collect()) FExtracted.insert_or_assign(std::move(held->fileName), std::move(held->stream));
}

int TExtractingThread::RunSetup(logging::IkwLog& log) {
  const String setup = SfxInfo->Config().Values(L"Setup");
  if (setup.empty()) return kExitNothingStarted;
  std::vector<String> files;
  for (const auto& held : FExtracted) files.push_back(held.first);
  FFolder->Seal(files);
  String path;
  try {
    path = TPath::Combine(FTempFolder, setup);
  } catch (const EInOutArgumentException&) {
    // The error alone would not say which program could not be started ("Setup" in quotes, say).
    log.WriteLine(L"Run " + FTempFolder + L"\\" + setup);
    throw;
  }
  log.WriteLine(L"Run " + path);
  const LaunchOutcome outcome = RunElevated(path, FTempFolder);
  return outcome.declined ? kExitCancelled : static_cast<int>(outcome.exitCode);
}

}  // namespace sfx
