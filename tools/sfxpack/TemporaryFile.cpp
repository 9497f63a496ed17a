#include "TemporaryFile.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace sfxpack {
namespace fs = std::filesystem;
namespace {

#ifndef _WIN32
// The handler may only call what is safe in a signal, so the path waits in a buffer of its own.
// A signal the run was started to ignore (nohup, a background job) stays ignored. A file size
// limit is not a signal to end: while it is ignored, the write past the limit fails and the run
// ends as for any failed write.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
char gInterruptedRemoves[4096];
volatile std::sig_atomic_t gInterruptArmed = 0;
struct sigaction gPreviousActions[std::size(kCleanupSignals)];
bool gReplaced[std::size(kCleanupSignals)];
struct sigaction gPreviousSizeLimitAction;
bool gSizeLimitIgnored;

extern "C" void RemoveOnSignal(int signal) {
  if (gInterruptArmed) unlink(gInterruptedRemoves);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void ArmInterruptRemoval(const fs::path& path) {
  const std::string& native = path.native();
  if (native.size() >= sizeof gInterruptedRemoves) return;
  std::memcpy(gInterruptedRemoves, native.c_str(), native.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gInterruptArmed = 1;
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    gReplaced[i] = false;
    if (sigaction(kCleanupSignals[i], nullptr, &gPreviousActions[i]) != 0 || gPreviousActions[i].sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = &RemoveOnSignal;
    sigemptyset(&action.sa_mask);
    gReplaced[i] = sigaction(kCleanupSignals[i], &action, nullptr) == 0;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  gSizeLimitIgnored = sigaction(SIGXFSZ, &ignore, &gPreviousSizeLimitAction) == 0;
}

void DisarmInterruptRemoval() {
  if (!gInterruptArmed) return;
  for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i)
    if (gReplaced[i]) sigaction(kCleanupSignals[i], &gPreviousActions[i], nullptr);
  if (gSizeLimitIgnored) sigaction(SIGXFSZ, &gPreviousSizeLimitAction, nullptr);
  gInterruptArmed = 0;
}
#else
// The console calls its handlers on a thread of their own while the run goes on. The file is
// open with deleting shared (NewFile), so the name can go at once; what is written after that
// goes nowhere, and the file is gone when the process ends. The handler then leaves the ending to
// the next one, the system's, so the run ends as interrupted, as without it. Ctrl-C that the
// run was started to ignore reaches no handler.
wchar_t gInterruptedRemoves[32768];
std::atomic<bool> gInterruptArmed{false};

BOOL WINAPI RemoveOnConsoleEvent(DWORD) {
  RemoveTemporaryFileAsTheConsoleEndsTheRun();
  return FALSE;
}

void ArmInterruptRemoval(const fs::path& path) {
  const std::wstring& native = path.native();
  if (native.size() >= std::size(gInterruptedRemoves)) return;
  std::memcpy(gInterruptedRemoves, native.c_str(), (native.size() + 1) * sizeof(wchar_t));
  gInterruptArmed.store(true, std::memory_order_release);
  SetConsoleCtrlHandler(&RemoveOnConsoleEvent, TRUE);
}

void DisarmInterruptRemoval() {
  if (gInterruptArmed.exchange(false)) SetConsoleCtrlHandler(&RemoveOnConsoleEvent, FALSE);
}
#endif

}  // namespace

#ifdef _WIN32
void RemoveTemporaryFileAsTheConsoleEndsTheRun() {
  if (gInterruptArmed.load(std::memory_order_acquire)) DeleteFileW(gInterruptedRemoves);
}
#endif

TemporaryFile::TemporaryFile(fs::path path) : path_(std::move(path)) { ArmInterruptRemoval(path_); }

TemporaryFile::~TemporaryFile() {
  DisarmInterruptRemoval();
  if (!path_.empty()) {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
}

void TemporaryFile::Keep() {
  DisarmInterruptRemoval();
  path_.clear();
}

}  // namespace sfxpack
