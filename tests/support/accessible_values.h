// The values a test passes to and takes from accessible objects.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace testing_support {

// The VARIANT that names child `id` of an accessible object (CHILDID_SELF: the object itself).
inline VARIANT ChildId(long id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// The text of a BSTR an object handed out, which is freed.
inline std::wstring Take(BSTR s) {
  std::wstring text = s != nullptr ? std::wstring(s, SysStringLen(s)) : std::wstring();
  SysFreeString(s);
  return text;
}

}  // namespace testing_support
