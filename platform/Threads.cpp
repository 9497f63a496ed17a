#include "Threads.h"

#include "IOUtils.h"
#include "SyncObjs.h"

#include <deque>

namespace platform {

namespace {

struct SyncCall {
  const std::function<void()>* call;
  HANDLE done;
  std::exception_ptr error;
};

TCriticalSection gSyncLock;
std::deque<SyncCall*> gSyncQueue;
void (*gWakeMainThread)() = nullptr;

// Signalled while a synchronous call waits; the user-interface thread includes it in its waits.
// Without it a wait for a thread would end at once, so a failure to make it raises (and the
// next use tries again).
HANDLE SyncEventHandle() {
  static const HANDLE event = [] {
    const HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (made == nullptr) RaiseLastOSError(GetLastError());
    return made;
  }();
  return event;
}

// The event a thread of ours waits on in its synchronous calls, made when the thread starts and
// closed when it ends: making and closing one for every call cost more than the call itself
// under Wine (a package of many small files makes two calls a file). Null on other threads and
// when it could not be made: their calls make their own.
thread_local HANDLE tSyncDone = nullptr;

}  // namespace

void SetWakeMainThread(void (*wake)()) { gWakeMainThread = wake; }

bool CheckSynchronize() {
  bool ran = false;
  for (;;) {
    SyncCall* call;
    {
      TCriticalSectionGuard lock(gSyncLock);
      if (gSyncQueue.empty()) {
        ResetEvent(SyncEventHandle());
        return ran;
      }
      call = gSyncQueue.front();
      gSyncQueue.pop_front();
    }
    try {
      (*call->call)();
    } catch (...) {
      call->error = std::current_exception();
    }
    ran = true;
    SetEvent(call->done);
  }
}

void TThread::Synchronize(const std::function<void()>& call) {
  if (GetCurrentThreadId() == MainThreadID()) {
    call();
    return;
  }
  // Asked for before the frame is queued: made on first use, it may raise.
  const HANDLE waiting = SyncEventHandle();
  // Auto-reset, and signalled once for each call: the wait below takes the signal, so the
  // thread's own event is clear again for its next call.
  const bool own = tSyncDone != nullptr;
  SyncCall entry{&call, own ? tSyncDone : CreateEventW(nullptr, FALSE, FALSE, nullptr), nullptr};
  // Without its event the call could not be waited for, and the queue would keep a pointer to
  // this frame after it is gone.
  if (entry.done == nullptr) RaiseLastOSError(GetLastError());
  {
    TCriticalSectionGuard lock(gSyncLock);
    gSyncQueue.push_back(&entry);
    SetEvent(waiting);
  }
  if (gWakeMainThread) gWakeMainThread();
  WaitForSingleObject(entry.done, INFINITE);
  if (!own) CloseHandle(entry.done);
  if (entry.error) std::rethrow_exception(entry.error);
}

TThread::~TThread() {
  if (handle_) {
    WaitFor();
    CloseHandle(handle_);
  }
}

void TThread::Start() {
  handle_ = CreateThread(nullptr, 0, &TThread::ThreadProc, this, 0, nullptr);
  // Nobody would ever finish the work handed to a thread that does not run.
  if (!handle_) RaiseLastOSError(GetLastError());
}

DWORD WINAPI TThread::ThreadProc(void* self) {
  auto* thread = static_cast<TThread*>(self);
  tSyncDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  try {
    thread->Execute();
  } catch (...) {
    thread->fatal_ = std::current_exception();
  }
  if (tSyncDone != nullptr) CloseHandle(tSyncDone);
  tSyncDone = nullptr;
  return 0;
}

bool TThread::WaitFor(DWORD timeoutMs) {
  if (!handle_) return true;
  if (GetCurrentThreadId() != MainThreadID()) return WaitForSingleObject(handle_, timeoutMs) != WAIT_TIMEOUT;
  const HANDLE handles[] = {handle_, SyncEventHandle()};
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG now = GetTickCount64();
      left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    }
    const DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, left, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) return true;
    if (r == WAIT_TIMEOUT) return false;
    if (r == WAIT_OBJECT_0 + 1) {
      CheckSynchronize();
    } else {
      // Messages sent to our windows by other threads must be answered while we wait.
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

}  // namespace platform
