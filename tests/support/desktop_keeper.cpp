// desktop_keeper [READY_FILE]: holds the desktop of the tests' Wine prefix open for the whole
// test run, until the server ends, and creates READY_FILE once the desktop is there.
// Wine serves the desktop from a process of its own, which it ends a moment after the last
// program on the desktop has ended and starts again for the next one. That process inherits the
// output of the program that caused its start, and CTest waits for a test's output to close: a
// test would last as long as the desktop then did, while the other tests kept it busy. Started
// from the test run with its output discarded, this program causes the one start, and keeps the
// desktop busy until the end.
#include <windows.h>

int main(int argc, char** argv) {
  GetDesktopWindow();  // returns once the desktop's process has made the desktop window
  if (argc > 1) CloseHandle(CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  Sleep(INFINITE);
}
