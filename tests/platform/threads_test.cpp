#include "platform/Classes.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

class CountingThread : public TThread {
 public:
  CountingThread(int calls, DWORD* uiThread) : calls_(calls), uiThread_(uiThread) { Start(); }
  int ran = 0;

 protected:
  void Execute() override {
    for (int i = 0; i < calls_ && !Terminated(); ++i) Synchronize([this] { ++ran, *uiThread_ = GetCurrentThreadId(); });
  }

 private:
  int calls_;
  DWORD* uiThread_;
};

TEST(Threads, WaitForKeepsRunningSynchronousCalls) {
  DWORD uiThread = 0;
  CountingThread thread(50, &uiThread);
  thread.WaitFor();  // the worker is blocked in Synchronize until we run its calls
  EXPECT_EQ(thread.ran, 50);
  EXPECT_EQ(uiThread, GetCurrentThreadId());
}

// A bounded wait runs the calls too, and says whether the thread has ended.
TEST(Threads, AWaitWithATimeLimitEndsWithTheThreadOrWithTheLimit) {
  DWORD uiThread = 0;
  CountingThread endless(1000000000, &uiThread);
  EXPECT_FALSE(endless.WaitFor(50));
  EXPECT_GT(endless.ran, 0) << "no synchronous call ran during the wait";
  endless.Terminate();
  EXPECT_TRUE(endless.WaitFor(10000));
  CountingThread brief(5, &uiThread);
  EXPECT_TRUE(brief.WaitFor(10000));
  EXPECT_EQ(brief.ran, 5);
}

TEST(Threads, TerminateOnlySetsTheFlag) {
  DWORD uiThread = 0;
  CountingThread thread(1000000, &uiThread);
  thread.Terminate();
  EXPECT_TRUE(thread.Terminated());
  thread.WaitFor();
  EXPECT_LT(thread.ran, 1000000);
}

class FailingThread : public TThread {
 public:
  FailingThread() { Start(); }
  bool afterSync = false;

 protected:
  void Execute() override {
    try {
      Synchronize([] { throw EReadError(L"Stream read error"); });
    } catch (const EReadError&) {
      afterSync = true;  // errors of the call come back to the worker
    }
    throw std::runtime_error("escaped");
  }
};

TEST(Threads, AnExceptionEscapingExecuteIsCaptured) {
  FailingThread thread;
  thread.WaitFor();
  EXPECT_TRUE(thread.afterSync);
  ASSERT_TRUE(thread.FatalException());
  EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

// Each call has run by the time Synchronize returns, call after call: on a thread of ours, which
// waits on one event of its own for all its calls, and on a thread started without TThread.
class InOrderThread : public TThread {
 public:
  InOrderThread() { Start(); }
  static int Run() {
    int ran = 0, early = 0;
    for (int i = 1; i <= 200; ++i) {
      Synchronize([&] { ++ran; });
      if (ran != i) ++early;
    }
    return early;
  }
  int early = -1;

 protected:
  void Execute() override { early = Run(); }
};

DWORD WINAPI RunOnAForeignThread(void* early) {
  try {
    *static_cast<int*>(early) = InOrderThread::Run();
  } catch (...) {
    // Left at -1: the test fails.
  }
  return 0;
}

TEST(Threads, EveryCallHasRunWhenSynchronizeReturns) {
  InOrderThread ours;
  ours.WaitFor();
  EXPECT_EQ(ours.early, 0) << "a thread of ours";

  int early = -1;
  const HANDLE foreign = CreateThread(nullptr, 0, &RunOnAForeignThread, &early, 0, nullptr);
  ASSERT_NE(foreign, nullptr);
  while (WaitForSingleObject(foreign, 1) == WAIT_TIMEOUT) CheckSynchronize();
  CloseHandle(foreign);
  EXPECT_EQ(early, 0) << "a thread started without TThread";
}

TEST(StringList, TextSplitsAtEveryLineBreak) {
  const struct {
    const wchar_t* text;
    std::vector<String> lines;
  } cases[] = {
      {L"", {}},
      {L"a", {L"a"}},
      {L"a\r\n", {L"a"}},
      {L"a\r\nb\rc\nd", {L"a", L"b", L"c", L"d"}},
      {L"a\n\rb", {L"a", L"", L"b"}},
      {L"a\n\nb\r\rc", {L"a", L"", L"b", L"", L"c"}},
      {L"\r\n\r\n", {L"", L""}},
      {L" a = b ", {L" a = b "}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    std::vector<String> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

}  // namespace
