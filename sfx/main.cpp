// The stub's entry point.
#include "sfx/untSFX.h"

namespace {

// The program's name as a title: the file name without its folder, cut at its first ".", every
// letter after the first in lower case.
platform::String DefaultTitle(const platform::String& path) {
  platform::String name = path.substr(path.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.find(L'.'));
  if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
  return name;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // An installer runs from a download folder where anyone can drop a DLL: every DLL loaded at
  // run time comes from System32.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

  const platform::String self = platform::ModuleFileName();
  try {
    sfx::SfxInfo = new sfx::TSfxInfo(self);
  } catch (const platform::Exception& e) {
    MessageBoxW(nullptr, e.Message().c_str(), DefaultTitle(self).c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
  delete sfx::SfxInfo;
  sfx::SfxInfo = nullptr;
  return 0;
}
