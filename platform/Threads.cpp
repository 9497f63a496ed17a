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
  SyncCall entry{&call, CreateEventW(nullptr, FALSE, FALSE, nullptr), nullptr};
  // Without its event the call could not be waited for, and the queue would keep a pointer to
  // this frame after it is gone.
  if (entry.done == nullptr) RaiseLastOSError(GetLastError());
  {
    TCriticalSectionGuard lock(gSyncLock);
    gSyncQueue.push_back(&entry);
    SetEvent(SyncEventHandle());
  }
  if (gWakeMainThread) gWakeMainThread();
  WaitForSingleObject(entry.done, INFINITE);
  CloseHandle(entry.done);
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
  try {
    thread->Execute();
  } catch (...) {
    thread->fatal_ = std::current_exception();
  }
  return 0;
}

void TThread::WaitFor() {
  if (!handle_) return;
  if (GetCurrentThreadId() != MainThreadID()) {
    WaitForSingleObject(handle_, INFINITE);
    return;
  }
  const HANDLE handles[] = {handle_, SyncEventHandle()};
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) return;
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
