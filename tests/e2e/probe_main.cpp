// probe: watches a running package for `make demo`.
//   probe show SCREENSHOT.bmp   waits for the stub's window, prints its caption and controls
//                               and what a screen reader reads of it, saves a screenshot, then
//                               waits until the window is gone; an error box that appears is
//                               printed and dismissed.
#include "AccessibleReader.h"
#include "Probe.h"

#include <cstdio>
#include <string>

namespace {

void Print(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  std::fputs(utf8.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || std::wstring(argv[1]) != L"show") {
    std::fputs("usage: probe show SCREENSHOT.bmp\n", stderr);
    return 2;
  }
  const HWND form = probe::WaitForWindow(0, L"TPlatformForm", 20000);
  if (!form) {
    std::fputs("probe: no window appeared\n", stderr);
    return 1;
  }
  const probe::WindowInfo info = probe::Describe(form);
  Print(L"window \"" + info.text + L"\" " + std::to_wstring(info.rect.right - info.rect.left) + L"x" +
        std::to_wstring(info.rect.bottom - info.rect.top) + L"\n");
  for (const probe::WindowInfo& child : probe::Children(form))
    Print(L"  " + child.className + L" \"" + child.text + L"\"\n");
  // The picture first: reading the window takes a while, and the window is hidden once the
  // files are out.
  Sleep(300);
  if (probe::SaveScreenshot(form, argv[2])) Print(L"screenshot saved\n");
  Print(L"a screen reader reads:\n");
  {
    const probe::AccessibleReading reading(form);
    for (const probe::AccessibleNode& node : reading.Nodes()) {
      wchar_t role[64] = L"";
      GetRoleTextW(static_cast<DWORD>(node.role), role, 64);
      Print(L"  " + std::wstring(role) + L" \"" + node.name + L"\"" + (node.value.empty() ? L"" : L" " + node.value) +
            L"\n");
    }
  }

  DWORD pid = 0;
  GetWindowThreadProcessId(form, &pid);
  while (IsWindow(form)) {
    if (const HWND box = probe::WaitForMessageBox(pid, 200)) {
      Print(L"error box: " + probe::MessageBoxText(box) + L"\n");
      probe::PressOk(box);
    }
  }
  return 0;
}
