// The application's one error-report path, reached from the system's own frames, and its loop.
// Each test runs in a process of its own (CTest runs the cases one by one): the loop runs once.
#include "platform/Forms.h"
#include "platform/UtilWindow.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace platform;

namespace {

constexpr UINT kThrowMessage = WM_APP + 1;

struct Reported {
  String className, message;
};

// Throws what the test chose when it receives kThrowMessage.
class ThrowingForm : public TForm {
 public:
  std::function<void()> thrower;

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kThrowMessage) thrower();
    return TForm::WndProc(message, wParam, lParam);
  }
};

class ThrowingTarget {
 public:
  std::function<void()> thrower;
  LRESULT WndProc(UINT message, WPARAM, LPARAM) {
    if (message == kThrowMessage) thrower();
    return 0;
  }
};

class ApplicationObject : public ::testing::Test {
 protected:
  void SetUp() override {
    Application.Initialize();
    Application.OnException = [this](const Exception& e) { reported.push_back({e.ClassName(), e.Message()}); };
  }
  void TearDown() override { Application.OnException = nullptr; }
  std::vector<Reported> reported;
};

TEST_F(ApplicationObject, AnythingThrownFromAWindowProcedureReachesTheOneHandler) {
  struct Case {
    const char* what;
    std::function<void()> thrower;
    const wchar_t* className;
    const wchar_t* message;
  } cases[] = {
      {"an error of the general kind", [] { throw EReadError(L"Stream read error"); }, L"EReadError", L"Stream read error"},
      {"an allocation failure", [] { throw std::bad_alloc(); }, L"EOutOfMemory", L"Out of memory"},
      {"a standard exception", [] { throw std::runtime_error("broken"); }, L"Exception", L"broken"},
      {"anything else", [] { throw 42; }, L"Exception", L"Unknown exception"},
  };
  ThrowingForm form;
  ThrowingTarget target;
  const HWND utility = AllocateHWnd(TWndMethod::Of<&ThrowingTarget::WndProc>(&target));
  for (const HWND window : {form.Handle(), utility}) {
    for (const Case& c : cases) {
      reported.clear();
      form.thrower = target.thrower = c.thrower;
      // Through user32's frames: the call comes back only when the boundary caught it.
      EXPECT_EQ(SendMessageW(window, kThrowMessage, 0, 0), 0) << c.what;
      ASSERT_EQ(reported.size(), 1u) << c.what;
      EXPECT_EQ(reported[0].className, c.className) << c.what;
      EXPECT_EQ(reported[0].message, c.message) << c.what;
    }
  }
  DeallocateHWnd(utility);
}

TEST_F(ApplicationObject, AThrowFromAPostedMessageLeavesTheLoopRunning) {
  ThrowingForm& form = *Application.CreateForm<ThrowingForm>();
  form.thrower = [] { throw EWriteError(L"Stream write error"); };
  PostMessageW(form.Handle(), kThrowMessage, 0, 0);
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Application.Run();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].className, L"EWriteError");
  Application.DestroyForms();
}

// A loop run after an ended one runs until it is ended itself.
TEST_F(ApplicationObject, ASecondLoopRunsUntilItIsEndedItself) {
  ThrowingForm& form = *Application.CreateForm<ThrowingForm>();
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Application.Run();
  int handled = 0;
  form.thrower = [&] {
    ++handled;
    PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  };
  PostMessageW(form.Handle(), kThrowMessage, 0, 0);
  Application.Run();
  EXPECT_EQ(handled, 1);
  Application.DestroyForms();
}

// Presses OK on the application's error box once it has stood for a moment.
struct BoxWatcher {
  String caption;
  bool stood = false;
  static DWORD WINAPI Run(void* self) {
    auto& watcher = *static_cast<BoxWatcher*>(self);
    for (int i = 0; i < 500; ++i, Sleep(20)) {
      const HWND box = FindWindowW(L"#32770", watcher.caption.c_str());
      if (box == nullptr || GetDlgItem(box, IDOK) == nullptr) continue;
      Sleep(300);
      watcher.stood = IsWindow(box) != FALSE;
      SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      return 0;
    }
    return 0;
  }
};

TEST_F(ApplicationObject, TheCloseBoxLeavesNoQuitBehindThatWouldCloseALaterErrorBox) {
  Application.OnException = nullptr;
  Application.SetTitle(L"Late error");
  TForm& form = *Application.CreateForm<TForm>();
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Application.Run();

  // As when the worker reports an error while the window is being destroyed.
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "a WM_QUIT is pending";
  BoxWatcher watcher{L"Late error"};
  const HANDLE thread = CreateThread(nullptr, 0, &BoxWatcher::Run, &watcher, 0, nullptr);
  Application.HandleException(Exception(L"reported after the loop ended"));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_TRUE(watcher.stood) << "the box must stay until OK is pressed";
  Application.DestroyForms();
}

}  // namespace
