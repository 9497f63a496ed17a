// The version of the running system as it really is (the system's own report, which no
// compatibility setting of the executable changes).
#pragma once

namespace platform {

struct TOSVersion {
  unsigned Major;
  unsigned Minor;
  unsigned Build;
};

const TOSVersion& Win32Version();
// True when the system is the given version or later.
bool CheckWin32Version(unsigned major, unsigned minor = 0);

}  // namespace platform
