// The progress window as a screen reader reads it: the real window from its form resource, read
// through oleacc as readers read it (AccessibleObjectFromWindow, AccessibleChildren), its change
// events caught with a WinEvent hook, and the keys a user presses instead of the mouse.
#include "platform/ComApartment.h"
#include "platform/IOUtils.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"
#include "tests/support/accessible_values.h"
#include "tests/support/installed_package.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sfx::TfmSfxForm;
using testing_support::ChildId;
using testing_support::Take;

// Dispatches everything queued for this thread, so painting, layout and WinEvent callbacks are
// done before a test reads the tree.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Released at the end of the scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds, without AddRef. A move empties the source, so
  // Release runs once.
  explicit ComPtr(T* p) : p_(p) {}
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  // Hands the slot to a call that creates the object; it is used here only on empty pointers.
  T** out() { return &p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

ComPtr<IAccessible> ObjectOf(HWND window) {
  ComPtr<IAccessible> object;
  // Asks for the window's client object, as a reader would. On failure the EXPECT records it and
  // an empty pointer is returned, which callers ASSERT.
  EXPECT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(object.out())),
            S_OK);
  return object;
}

// One node as a reader announces it.
struct Node {
  long role = 0;
  std::wstring name;
  std::optional<std::wstring> value;
  long state = 0;
  RECT location{};  // screen coordinates
};

// The object of a VT_DISPATCH answer, as a reader takes it; none for another kind of answer.
ComPtr<IAccessible> AccessibleIn(const VARIANT& answer) {
  ComPtr<IAccessible> object;
  // QueryInterface adds its own reference; the VARIANT's reference is released separately by the
  // caller's VariantClear.
  if (answer.vt == VT_DISPATCH)
    answer.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(object.out()));
  return object;
}

// The same VARIANT receives role and then state; both come back as VT_I4 and need no clearing.
Node Read(IAccessible* object, long id) {
  Node node;
  const VARIANT child = ChildId(id);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(object->get_accRole(child, &v), S_OK);
  node.role = v.lVal;
  EXPECT_EQ(object->get_accState(child, &v), S_OK);
  node.state = v.lVal;
  BSTR s = nullptr;
  EXPECT_TRUE(SUCCEEDED(object->get_accName(child, &s)));
  node.name = Take(s);
  s = nullptr;
  // A value is kept only on S_OK, so an item without one leaves the optional empty; the tests
  // match that against a null expectation.
  if (object->get_accValue(child, &s) == S_OK) node.value = Take(s);
  long x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child), S_OK);
  // accLocation gives left, top, width and height; turning them into a RECT lets it compare
  // directly with GetWindowRect.
  node.location = {x, y, x + w, y + h};
  return node;
}

// The children of an object as AccessibleChildren hands them to a reader: child windows as their
// own objects, drawn parts as ids of the parent.
std::vector<Node> ReadChildren(IAccessible* parent) {
  long count = 0;
  EXPECT_EQ(parent->get_accChildCount(&count), S_OK);
  // AccessibleChildren may fill fewer than count entries, so only the `obtained` ones are read and
  // cleared.
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long obtained = 0;
  EXPECT_EQ(AccessibleChildren(parent, 0, count, children.data(), &obtained), S_OK);
  std::vector<Node> nodes;
  for (long i = 0; i < obtained; ++i) {
    VARIANT& child = children[static_cast<std::size_t>(i)];
    if (child.vt == VT_DISPATCH) {
      const ComPtr<IAccessible> object = AccessibleIn(child);
      EXPECT_TRUE(object);
      // A child window comes back as VT_DISPATCH and is read as its own CHILDID_SELF; a drawn item
      // comes as a VT_I4 id read through the parent.
      if (object) nodes.push_back(Read(object.get(), CHILDID_SELF));
    } else {
      EXPECT_EQ(child.vt, VT_I4);
      nodes.push_back(Read(parent, child.lVal));
    }
    // Releases the dispatch reference that AccessibleChildren handed out.
    VariantClear(&child);
  }
  return nodes;
}

RECT ScreenRectOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

// What the WinEvent hook saw, in order.
struct Event {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
};
// Global because the hook callback has no context argument; each test that hooks clears it first.
std::vector<Event> gEvents;

// With WINEVENT_OUTOFCONTEXT, events reach this thread through its message queue, so they arrive
// during PumpMessages.
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  gEvents.push_back({event, window, object, child});
}

class Accessibility : public ::testing::Test {
 protected:
  // One COM apartment and one package serve every test; the package holds a single config.txt
  // entry.
  static void SetUpTestSuite() {
    com_.emplace();
    package_.emplace(std::vector<testing_support::TestEntry>{{u"config.txt", "Setup=Setup.exe\r\n"}});
  }
  static void TearDownTestSuite() {
    // Torn down in the reverse order of set-up.
    package_.reset();
    com_.reset();
  }

  // Shown without starting the worker (the first showing through the application would start it).
  void SetUp() override {
    // AfterConstruction and then visibility give the window its handles. The pump lets the layout
    // place its items before any test reads them.
    form = new TfmSfxForm();
    form->AfterConstruction();
    form->SetVisible(true);
    PumpMessages();
  }
  void TearDown() override {
    // Skipped when a test has already freed the form and set it to null.
    if (form != nullptr) platform::Free(form);
    PumpMessages();
  }

  HWND Layout() const { return form->kwLayoutControl1->Handle(); }
  HWND Bar() const { return form->jmProgressBar1->Handle(); }
  HWND Cancel() const { return form->btnCancel->Handle(); }

  static inline std::optional<platform::TComApartment> com_;
  static inline std::optional<testing_support::TInstalledPackage> package_;
  TfmSfxForm* form = nullptr;
};

TEST_F(Accessibility, AReaderFindsExactlyTheWindowsItemsInReadingOrder) {
  // A known file name and 45 of 100 make the expected names fixed, including the bar's "45 %".
  form->SetProgressFile(L"Setup.exe");
  form->SetProgress(45, 100);
  PumpMessages();
  ComPtr<IAccessible> layout = ObjectOf(Layout());
  ASSERT_TRUE(layout);
  EXPECT_EQ(Read(layout.get(), CHILDID_SELF).role, ROLE_SYSTEM_CLIENT);
  const std::vector<Node> nodes = ReadChildren(layout.get());
  struct Expected {
    long role;
    const wchar_t* name;
    const wchar_t* value;
  } expected[] = {
      {ROLE_SYSTEM_GRAPHIC, L"Image", nullptr},
      {ROLE_SYSTEM_STATICTEXT, L"Extracting Setup.exe", nullptr},
      {ROLE_SYSTEM_STATICTEXT, L"Installation progress", nullptr},
      {ROLE_SYSTEM_PROGRESSBAR, L"Installation progress", L"45 %"},
      {ROLE_SYSTEM_SEPARATOR, L"", nullptr},
      {ROLE_SYSTEM_PUSHBUTTON, L"Cancel", nullptr},
  };
  // Stops before indexing if the number of children differs.
  ASSERT_EQ(nodes.size(), std::size(expected));
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].role, expected[i].role) << i;
    EXPECT_EQ(nodes[i].name, expected[i].name) << i;
    EXPECT_EQ(nodes[i].value.has_value(), expected[i].value != nullptr) << i;
    if (expected[i].value != nullptr && nodes[i].value) {
      EXPECT_EQ(*nodes[i].value, expected[i].value) << i;
    }
    // While the window is shown, none of the six items is hidden or disabled.
    EXPECT_EQ(nodes[i].state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0) << i;
  }
  // Where a reader's magnifier or braille cursor goes: the drawn line where the layout put it,
  // the controls where their windows are.
  RECT line = form->liProgressFile->ViewInfo()->Bounds();
  // Item bounds are in the layout's client coordinates; mapping the RECT's two points to the
  // screen makes them comparable with accLocation.
  MapWindowPoints(Layout(), nullptr, reinterpret_cast<POINT*>(&line), 2);
  EXPECT_EQ(nodes[1].location, line);
  EXPECT_EQ(nodes[3].location, ScreenRectOf(Bar()));
  EXPECT_EQ(nodes[5].location, ScreenRectOf(Cancel()));
  // A point on the button leads a reader to the button's own object.
  VARIANT hit;
  VariantInit(&hit);
  // Two pixels inside the top-left corner hit the button itself rather than its edge.
  ASSERT_EQ(layout->accHitTest(nodes[5].location.left + 2, nodes[5].location.top + 2, &hit), S_OK);
  ASSERT_EQ(hit.vt, VT_DISPATCH);
  const ComPtr<IAccessible> hitButton = AccessibleIn(hit);
  VariantClear(&hit);
  ASSERT_TRUE(hitButton);
  EXPECT_EQ(Read(hitButton.get(), CHILDID_SELF).name, L"Cancel");

  // Hidden, as while the setup program runs: every object says so, the drawn ones too.
  form->Hide();
  // Ids 1 to 6 cover all six children found above, drawn items and child windows alike.
  for (long id = 1; id <= 6; ++id) EXPECT_TRUE(Read(layout.get(), id).state & STATE_SYSTEM_INVISIBLE) << id;
}

TEST_F(Accessibility, AFileNameIsReadAsItStands) {
  // SetProgressFile quotes the ampersands, so the line shows them and the accessible name keeps
  // them.
  form->SetProgressFile(L"R&D & Co.txt");
  PumpMessages();
  ComPtr<IAccessible> layout = ObjectOf(Layout());
  ASSERT_TRUE(layout);
  EXPECT_EQ(Read(layout.get(), 2).name, L"Extracting R&D & Co.txt");
}

TEST_F(Accessibility, TheBarsValueIsTheTextItPaints) {
  ComPtr<IAccessible> bar = ObjectOf(Bar());
  ASSERT_TRUE(bar);
  struct Case {
    std::int64_t position, max;
    const wchar_t* text;
  } cases[] = {{0, 100, L"0 %"}, {45, 100, L"45 %"}, {100, 100, L"100 %"}, {2'500'000'000, 5'000'000'000, L"50 %"}};
  for (const Case& c : cases) {
    form->SetProgress(c.position, c.max);
    const Node node = Read(bar.get(), CHILDID_SELF);
    ASSERT_TRUE(node.value) << c.position;
    EXPECT_EQ(*node.value, c.text) << c.position << " of " << c.max;
    // The value must equal the text the bar's view holds, so what a reader hears matches the
    // screen.
    EXPECT_EQ(*node.value, form->jmProgressBar1->ViewInfo().Text) << "what the bar paints";
    EXPECT_EQ(node.name, L"Installation progress");
    EXPECT_TRUE(node.state & STATE_SYSTEM_READONLY);
  }
}

TEST_F(Accessibility, TheDefaultActionPressesCancelWhichThenReportsItselfUnavailable) {
  ComPtr<IAccessible> button = ObjectOf(Cancel());
  ASSERT_TRUE(button);
  BSTR action = nullptr;
  ASSERT_EQ(button->get_accDefaultAction(ChildId(CHILDID_SELF), &action), S_OK);
  EXPECT_EQ(Take(action), L"Press");
  EXPECT_FALSE(Read(button.get(), CHILDID_SELF).state & STATE_SYSTEM_UNAVAILABLE);

  // The default action runs btnCancelClick, which disables the button.
  ASSERT_EQ(button->accDoDefaultAction(ChildId(CHILDID_SELF)), S_OK);
  EXPECT_FALSE(form->btnCancel->Enabled()) << "the click handler ran";
  EXPECT_TRUE(Read(button.get(), CHILDID_SELF).state & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(button->accDoDefaultAction(ChildId(CHILDID_SELF)), E_FAIL) << "a disabled button cannot be pressed";
  EXPECT_EQ(button->accDoDefaultAction(ChildId(1)), E_INVALIDARG) << "the button has no children";
}

TEST_F(Accessibility, AReaderThatKeepsAnObjectIsToldTheControlIsGone) {
  ComPtr<IAccessible> layout = ObjectOf(Layout());
  ComPtr<IAccessible> button = ObjectOf(Cancel());
  ASSERT_TRUE(layout && button);
  // Frees the form while the reader still holds both objects; pumping lets the destruction
  // messages run before the objects are queried.
  platform::Free(form);
  form = nullptr;
  PumpMessages();
  BSTR name = nullptr;
  // Calls on a released object fail with CO_E_OBJNOTCONNECTED, and the out parameter is left as it
  // was, so name stays null.
  EXPECT_EQ(button->get_accName(ChildId(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(name, nullptr);
  long count = -1;
  EXPECT_EQ(layout->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(button->accDoDefaultAction(ChildId(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
}

TEST_F(Accessibility, ReadersHearOfTheFileLineAndOfEachNewPercentage) {
  // The starting state is set before hooking, so only the changes below are recorded.
  form->SetProgress(0, 1000);
  form->SetProgressFile(L"first.dat");
  PumpMessages();
  gEvents.clear();
  // Hooks the event range from NAMECHANGE to VALUECHANGE for this process only.
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &RecordEvent,
                                             GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  form->SetProgressFile(L"second.dat");
  // The percentage rounds to nearest, so 6 (0.6 %) already shows 1 % and 16 (1.6 %) shows 2 %; the
  // text changes twice.
  for (int position : {1, 4, 6, 10, 14, 16, 24}) form->SetProgress(position, 1000);  // 0 0 1 1 1 2 2 %
  PumpMessages();
  UnhookWinEvent(hook);

  int fileLine = 0, values = 0, others = 0;
  for (const Event& e : gEvents) {
    // A name change on child 2 of the layout counts as the file line, and a value change on the
    // bar's own object counts as a value. Anything else counts as `others`, which must stay at
    // zero.
    if (e.event == EVENT_OBJECT_NAMECHANGE && e.window == Layout() && e.object == OBJID_CLIENT && e.child == 2)
      ++fileLine;
    else if (e.event == EVENT_OBJECT_VALUECHANGE && e.window == Bar() && e.object == OBJID_CLIENT &&
             e.child == CHILDID_SELF)
      ++values;
    else
      ++others;
  }
  EXPECT_EQ(fileLine, 1) << "child 2 is the file line";
  EXPECT_EQ(values, 2) << "1% and 2%: positions that leave the text alone are not announced";
  EXPECT_EQ(others, 0);
}

// The application's message loop hands dialog keys to the dialog handling of the window.
void PumpAsTheApplicationLoop() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // IsDialogMessageW sees each message first, with the top-level window as the dialog, so Escape
    // and Enter take the dialog path. Only the messages it leaves are translated and dispatched.
    if (!IsDialogMessageW(GetAncestor(msg.hwnd, GA_ROOT), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

TEST_F(Accessibility, EscapeAndSpaceOrEnterOnTheFocusedCancelButtonCancel) {
  struct Case {
    const char* what;
    UINT key;
  } cases[] = {{"Escape", VK_ESCAPE}, {"Space", VK_SPACE}, {"Enter", VK_RETURN}};
  for (const Case& c : cases) {
    // The first case uses the fixture's form; each later case creates a new one, since every case
    // ends by freeing its own.
    if (form == nullptr) SetUp();
    // A window of another test running beside this one may take the foreground at any moment:
    // the window is brought back until it has it.
    for (const ULONGLONG until = GetTickCount64() + 10000; GetFocus() != Cancel() && GetTickCount64() < until;) {
      // Brings the window forward for up to 10 s, checking every 50 ms, until Cancel has the
      // focus.
      SetForegroundWindow(form->Handle());
      PumpAsTheApplicationLoop();
      if (GetFocus() != Cancel()) Sleep(50);
    }
    ASSERT_EQ(GetFocus(), Cancel()) << c.what << ": the window focuses its only control in tab order";
    // lParam 1 is a repeat count of one; 0xC0000001 adds the previous-state and transition bits of
    // a key release.
    PostMessageW(Cancel(), WM_KEYDOWN, c.key, 1);
    PostMessageW(Cancel(), WM_KEYUP, c.key, 0xC0000001);
    PumpAsTheApplicationLoop();
    // Each of the three keys runs the click handler, which disables the button.
    EXPECT_FALSE(form->btnCancel->Enabled()) << c.what;
    // The form is cleared after TearDown so that the fixture's own TearDown after the test skips
    // it.
    TearDown();
    form = nullptr;
  }
}

// Where the focus is, asked of the window and of the focused control, and the items walked one
// by one, as readers move through the window, ending at either end.
TEST_F(Accessibility, AReaderFindsTheFocusAndWalksTheItemsToEitherEnd) {
  for (const ULONGLONG until = GetTickCount64() + 10000; GetFocus() != Cancel() && GetTickCount64() < until;) {
    SetForegroundWindow(form->Handle());
    PumpAsTheApplicationLoop();
    if (GetFocus() != Cancel()) Sleep(50);
  }
  ASSERT_EQ(GetFocus(), Cancel());
  ComPtr<IAccessible> layout = ObjectOf(Layout());
  ComPtr<IAccessible> button = ObjectOf(Cancel());
  ASSERT_TRUE(layout && button);
  const long state = Read(button.get(), CHILDID_SELF).state;
  EXPECT_TRUE(state & STATE_SYSTEM_FOCUSABLE);
  EXPECT_TRUE(state & STATE_SYSTEM_FOCUSED);
  VARIANT focus;
  VariantInit(&focus);
  // The layout reports the focused button as a dispatch object, because the button is a window of
  // its own.
  ASSERT_EQ(layout->get_accFocus(&focus), S_OK);
  ASSERT_EQ(focus.vt, VT_DISPATCH);
  const ComPtr<IAccessible> focused = AccessibleIn(focus);
  VariantClear(&focus);
  ASSERT_TRUE(focused);
  EXPECT_EQ(Read(focused.get(), CHILDID_SELF).name, L"Cancel");

  // Child 6, the Cancel button, is a window of its own: its object stands for it.
  struct Case {
    long direction, from;
    HRESULT result;
    long to;
  } cases[] = {
      {NAVDIR_FIRSTCHILD, CHILDID_SELF, S_OK, 1}, {NAVDIR_LASTCHILD, CHILDID_SELF, S_OK, 6},
      {NAVDIR_NEXT, 1, S_OK, 2},                  {NAVDIR_PREVIOUS, 2, S_OK, 1},
      {NAVDIR_NEXT, 5, S_OK, 6},                  {NAVDIR_NEXT, 6, S_FALSE, 0},
      {NAVDIR_PREVIOUS, 1, S_FALSE, 0},
  };
  for (const Case& c : cases) {
    VARIANT end;
    VariantInit(&end);
    EXPECT_EQ(layout->accNavigate(c.direction, ChildId(c.from), &end), c.result) << c.direction << " from " << c.from;
    // Navigation that lands on child 6 returns the button's object, not the id 6. Other items come
    // as VT_I4 ids, and S_FALSE at either end leaves VT_EMPTY.
    if (c.to == 6) {
      ASSERT_EQ(end.vt, VT_DISPATCH) << c.direction << " from " << c.from;
      const ComPtr<IAccessible> object = AccessibleIn(end);
      ASSERT_TRUE(object);
      EXPECT_EQ(Read(object.get(), CHILDID_SELF).name, L"Cancel");
    } else if (c.to != 0) {
      EXPECT_EQ(end.vt, VT_I4);
      EXPECT_EQ(end.lVal, c.to) << c.direction << " from " << c.from;
    } else {
      EXPECT_EQ(end.vt, VT_EMPTY) << c.direction << " from " << c.from;
    }
    VariantClear(&end);
  }
}

}  // namespace
