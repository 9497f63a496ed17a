// A DLL that lies beside the Windows 7 test program only: a load by bare name would find it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
