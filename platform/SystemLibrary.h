// Run-time loading of system DLLs, and of the functions that the oldest supported Windows
// (7 SP1 without optional updates) lacks. An installer runs from a download folder where anyone
// can drop a DLL: every DLL loaded at run time comes from System32, and every function newer
// than Windows 7 SP1 is looked up here, never imported.
#pragma once

#include <windows.h>

namespace platform {

// Keeps DLL searches out of the executable's folder and the current folder. With
// SetDefaultDllDirectories (Windows 8, or 7 with an optional update) the search is System32
// only; without it the current folder leaves the search path and the caller has to load
// everything by full path (LoadSystemLibrary). True when the search is System32 only.
bool RestrictDllSearchToSystem32();

// Loads a DLL of the system by its full System32 path, never by bare name; null when the
// system has no such DLL.
HMODULE LoadSystemLibrary(const wchar_t* name);

// A function of a loaded system DLL, or null when the running system lacks it.
FARPROC GetSystemProc(HMODULE module, const char* name);

template <class Proc>
Proc GetSystemProc(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetSystemProc(module, name)));
}

// Lets tests play an older Windows: a function the filter answers true for looks absent.
using TSystemProcFilter = bool (*)(const char* name);
void SetSystemProcFilter(TSystemProcFilter filter);

}  // namespace platform
