#include "sfx/ExtractingThread.h"

#include "logging/kwLogging.h"
#include "platform/IOUtils.h"
#include "sfx/ElevatedLaunch.h"
#include "sfx/PayloadFormat.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"

namespace sfx {

using namespace platform;

namespace {

// What the cleanup waits for files that a process which has just ended still holds.
constexpr unsigned kCleanupRetryMs = 2000;

// Thrown when the user cancels; not an error of the general kind, so nothing is logged or shown.
struct Cancelled {};

bool IsConfig(const String& name) { return payload::IsConfigName(std::u16string(name.begin(), name.end())); }

// Entry names come from the package: they must not leave the extraction folder.
void CheckEntryName(const String& name) {
  if (!payload::CheckEntryName(std::u16string(name.begin(), name.end())).empty())
    throw EInOutArgumentException(L"Invalid characters in path");
}

}  // namespace

String GetUniqueTempFolder() { return TPath::Combine(TPath::GetTempPath(), NewGuidString()); }

TExtractingThread::TExtractingThread(TfmSfxForm* form) : FForm(form) { Start(); }

void TExtractingThread::DoProgress(std::int64_t position, std::int64_t maxValue) {
  Synchronize([&] { FForm->SetProgress(static_cast<double>(position), static_cast<double>(maxValue)); });
}

void TExtractingThread::DoProgressFile(const String& fileName) {
  Synchronize([&] { FForm->SetProgressFile(fileName); });
}

void TExtractingThread::Execute() {
  const std::shared_ptr<logging::IkwMemoryLog> log = std::make_shared<logging::TkwMemoryLogEx>();
  int exitCode = kExitNothingStarted;
  if (SfxInfo->FileCount() > 0) {
    try {
      Extract();
      Synchronize([this] { FForm->Hide(); });
      exitCode = RunSetup(*log);
    } catch (const Exception& e) {
      log->WriteLine(L"%s %s", {String(e.ClassName()), e.Message()});
      exitCode = kExitError;
      Synchronize([&] { FForm->ShowError(log->ToString()); });
    } catch (const Cancelled&) {
      exitCode = kExitCancelled;
    }
  }
  log->Shutdown();
  FExtracted.clear();
  FFinished = true;
  if (!FTempFolder.empty() && TDirectory::Exists(FTempFolder)) TDirectory::Delete(FTempFolder, kCleanupRetryMs);
  SetExitCode(exitCode);
  Synchronize([this] { FForm->Close(); });
}

void TExtractingThread::Extract() {
  const int count = SfxInfo->FileCount();
  std::int64_t total = 0;
  for (int i = 0; i < count; ++i) total += SfxInfo->Files(i).Size;
  DoProgress(0, total);
  std::int64_t done = 0;

  FTempFolder = GetUniqueTempFolder();
  TDirectory::CreateDirectory(FTempFolder);
  const auto source = OpenPackage(SfxInfo->FileName());
  for (int i = 0; i < count; ++i) {
    const TAttachInfo entry = SfxInfo->Files(i);
    if (IsConfig(entry.FileName)) continue;
    if (Terminated()) throw Cancelled();
    DoProgressFile(entry.FileName);
    CheckEntryName(entry.FileName);
    CopyEntry(*source, TPath::Combine(FTempFolder, entry.FileName), entry.StartPosition, entry.Size);
    done += entry.Size;
    DoProgress(done, total);
  }
  if (Terminated()) throw Cancelled();
}

void TExtractingThread::CopyEntry(TStream& source, const String& destination, std::int64_t start,
                                  std::int64_t size) {
  // A later entry of the same name replaces the earlier file, which is still held open.
  std::erase_if(FExtracted, [&](const auto& held) {
    return CompareStringOrdinal(held->FileName().c_str(), -1, destination.c_str(), -1, TRUE) == CSTR_EQUAL;
  });
  bool cancelled = false;
  {
    TFileStream target(destination, fmCreate);
    source.SetPosition(start);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(size, TStream::kCopyBufferSize)));
    for (std::int64_t left = size; left > 0 && !cancelled;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
      source.ReadBuffer(buffer.data(), n);
      target.WriteBuffer(buffer.data(), n);
      left -= static_cast<std::int64_t>(n);
      cancelled = Terminated();
    }
  }
  if (cancelled) {
    DeleteFileW(destination.c_str());
    throw Cancelled();
  }
  // Written: from now on it is held for reading only, so nobody can change it before the setup
  // program has run. Should another process have opened it for writing meanwhile, this fails.
  FExtracted.push_back(std::make_unique<TFileStream>(destination, fmOpenRead | fmShareDenyWrite));
}

int TExtractingThread::RunSetup(logging::IkwLog& log) {
  const String setup = SfxInfo->Config().Values(L"Setup");
  if (setup.empty()) return kExitNothingStarted;
  const String path = TPath::Combine(FTempFolder, setup);
  log.WriteLine(L"Run " + path);
  const LaunchOutcome outcome = RunElevated(path);
  return outcome.declined ? kExitCancelled : static_cast<int>(outcome.exitCode);
}

}  // namespace sfx
