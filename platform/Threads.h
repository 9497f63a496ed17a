// Threads with synchronous calls into the user-interface thread.
#pragma once

#include "SysUtils.h"

#include <atomic>
#include <exception>
#include <functional>

namespace platform {

class TThread {
 public:
  // The thread is created running; the derived class's constructor must therefore have set up
  // everything Execute reads before calling Start().
  TThread() = default;
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Sets the termination request and nothing else.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Waits until Execute has returned, or `timeoutMs` at most; true when it has. On the
  // user-interface thread it keeps running the synchronous calls of the threads it waits for.
  bool WaitFor(DWORD timeoutMs = INFINITE);

  // Whatever escaped Execute, or null.
  std::exception_ptr FatalException() const { return fatal_; }

  // Runs `call` on the user-interface thread and returns when it has run. Exceptions raised by
  // the call are carried back to the caller.
  static void Synchronize(const std::function<void()>& call);

 protected:
  // Starts the thread; call it last in the most derived constructor. Raises EOSError when the
  // system cannot make one.
  void Start();
  virtual void Execute() = 0;

 private:
  static DWORD WINAPI ThreadProc(void* self);

  HANDLE handle_ = nullptr;
  std::atomic<bool> terminated_{false};
  std::exception_ptr fatal_;
};

// Runs the synchronous calls that are waiting; true when one ran. The application's loop calls
// it when the wake-up message arrives.
bool CheckSynchronize();

// Called by Synchronize after queueing a call, so that the loop wakes up: the application posts
// itself a message.
void SetWakeMainThread(void (*wake)());

}  // namespace platform
