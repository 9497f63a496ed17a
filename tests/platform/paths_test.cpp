/*
 * Exercises the path, directory, GUID and error helpers: how Combine joins or replaces paths and
 * which characters it refuses, the temporary folder in its long form, directory creation and
 * recursive deletion, the GUID string layout, and OS error and Format text. Tests that touch the
 * disk each work in a folder named by a new GUID under the temporary path and remove it. Two of
 * them skip when the system gives no short names or refuses to create a directory link.
 */
#include "platform/IOUtils.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Paths, CombineRules) {
  const struct {
    const wchar_t *folder, *name, *result;
  } cases[] = {
      {L"", L"a.txt", L"a.txt"},
      {L"C:\\t", L"", L"C:\\t"},
      {L"C:\\t", L"a.txt", L"C:\\t\\a.txt"},
      {L"C:\\t\\", L"a.txt", L"C:\\t\\a.txt"},
      {L"C:\\t/", L"a.txt", L"C:\\t/a.txt"},
      {L"C:", L"a.txt", L"C:a.txt"},
      {L"C:\\t", L"sub\\a.txt", L"C:\\t\\sub\\a.txt"},
      {L"C:\\t", L"\\a.txt", L"\\a.txt"},
      {L"C:\\t", L"/a.txt", L"/a.txt"},
      {L"C:\\t", L"D:\\x\\setup.exe", L"D:\\x\\setup.exe"},
      {L"C:\\t", L"D:setup.exe", L"D:setup.exe"},
      {L"C:\\t", L"\\\\?\\D:\\setup.exe", L"\\\\?\\D:\\setup.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(TPath::Combine(c.folder, c.name), c.result) << c.name;
}

// Each of these characters, and a tab, raises EInOutArgumentException with the same message; the
// folder is checked as well as the name.
TEST(Paths, CombineRefusesInvalidCharacters) {
  for (const wchar_t* name : {L"a|b", L"a<b", L"a>b", L"a\"b", L"a?b", L"a*b", L"a\tb"}) {
    try {
      TPath::Combine(L"C:\\t", name);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), L"EInOutArgumentException");
      EXPECT_EQ(e.Message(), L"Invalid characters in path");
    }
  }
  EXPECT_THROW(TPath::Combine(L"C:\\t|x", L"a"), EInOutArgumentException);
}

TEST(Paths, TempPathIsLongAndEndsWithASeparator) {
  const String temp = TPath::GetTempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'\\');
  // A tilde is taken as the mark of an 8.3 short name.
  EXPECT_EQ(temp.find(L'~'), String::npos) << "the long form";
  EXPECT_TRUE(TDirectory::Exists(temp));
}

TEST(Paths, TempPathLongFormLongerThan260Characters) {
  // The system gives at most 260 characters, but a short (8.3) temporary path can stand for a
  // long form past that.
  const String saved = TPath::GetTempPath();
  const String top = saved + L"a-rather-long-folder-name-for-the-temporary-path";
  String deep = top + L"\\";
  while (deep.size() < 300) deep += L"another-rather-long-folder-name-on-the-way-down\\";
  TDirectory::CreateDirectory(deep);
  ASSERT_TRUE(TDirectory::Exists(deep));
  wchar_t shortForm[MAX_PATH];
  const DWORD n = GetShortPathNameW(deep.c_str(), shortForm, MAX_PATH);
  // n is 0 on failure and the needed size when the buffer is too small; either way there is no
  // usable short form, so the tree is removed and the test skipped.
  if (n == 0 || n >= MAX_PATH - 1) {
    TDirectory::Delete(top);
    GTEST_SKIP() << "no short names here";
  }
  // TMP is set back and the tree deleted before any expectation; the long form returned must equal
  // deep, including its final backslash.
  SetEnvironmentVariableW(L"TMP", shortForm);
  const String temp = TPath::GetTempPath();
  SetEnvironmentVariableW(L"TMP", saved.c_str());
  TDirectory::Delete(top);
  EXPECT_LT(String(shortForm).size(), 260u);
  EXPECT_EQ(temp, deep);
}

TEST(Paths, CreateDirectoryMakesEveryLevelAndKnowsDrives) {
  const String root = TPath::Combine(TPath::GetTempPath(), NewGuidString());
  TDirectory::CreateDirectory(root + L"\\a\\b\\c");
  EXPECT_TRUE(TDirectory::Exists(root + L"\\a\\b\\c"));
  EXPECT_TRUE(TDirectory::Delete(root));
  EXPECT_FALSE(TDirectory::Exists(root));
  try {
    // The test relies on no drive Q: existing.
    TDirectory::CreateDirectory(L"Q:\\no\\such\\drive");
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), L"EDirectoryNotFoundException");
    EXPECT_EQ(e.Message(), L"The drive cannot be found");
  }
}

TEST(Paths, DeleteRemovesReadOnlyFilesAndSkipsWhatIsInUse) {
  const String root = TPath::Combine(TPath::GetTempPath(), NewGuidString());
  TDirectory::CreateDirectory(root + L"\\sub");
  const String readOnly = root + L"\\sub\\ro.txt", busy = root + L"\\busy.txt";
  CloseHandle(CreateFileW(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr));
  // Opened with no sharing and left open, so this file cannot be deleted until the handle is
  // closed.
  const HANDLE held = CreateFileW(busy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // Delete returns false yet goes on: the read-only file and sub are removed, and only root and
  // busy.txt stay.
  EXPECT_FALSE(TDirectory::Delete(root, 300)) << "skipped without an error";
  EXPECT_TRUE(TDirectory::Exists(root));
  EXPECT_FALSE(TDirectory::Exists(root + L"\\sub")) << "the rest is gone";
  CloseHandle(held);
  EXPECT_TRUE(TDirectory::Delete(root));
}

// What a setup program may leave: names that end in a dot or a space and paths longer than
// MAX_PATH, which a plain path does not reach.
TEST(Paths, DeleteRemovesWhatOnlyTheExtendedFormReaches) {
  const String root = TPath::Combine(TPath::GetTempPath(), NewGuidString());
  const String extended = L"\\\\?\\" + root;
  TDirectory::CreateDirectory(root);
  String deep = extended;
  for (int level = 0; level < 12; ++level) {
    deep += L"\\" + String(30, static_cast<wchar_t>(L'a' + level));
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << level;
  }
  ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
  ASSERT_TRUE(CreateDirectoryW((extended + L"\\dot.").c_str(), nullptr));
  for (const String& file :
       {deep + L"\\deep.txt", extended + L"\\a.txt.", extended + L"\\b ", extended + L"\\dot.\\c.txt"}) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << file.c_str();
    CloseHandle(handle);
  }
  // The plain path is given with a trailing separator; the root missing from the extended form
  // shows everything under it was removed too.
  EXPECT_TRUE(TDirectory::Delete(root + L"\\"));
  EXPECT_EQ(GetFileAttributesW(extended.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Paths, DeleteRemovesALinkButNotWhatItPointsTo) {
  const String root = TPath::Combine(TPath::GetTempPath(), NewGuidString());
  const String outside = TPath::Combine(TPath::GetTempPath(), NewGuidString());
  TDirectory::CreateDirectory(root);
  TDirectory::CreateDirectory(outside);
  const String precious = outside + L"\\precious.txt";
  CloseHandle(CreateFileW(precious.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // Creating a directory link can fail for want of the privilege; the folders are then removed and
  // the test skipped.
  if (!CreateSymbolicLinkW((root + L"\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    TDirectory::Delete(root);
    TDirectory::Delete(outside);
    GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
  }
  EXPECT_TRUE(TDirectory::Delete(root));
  EXPECT_FALSE(TDirectory::Exists(root));
  EXPECT_NE(GetFileAttributesW(precious.c_str()), INVALID_FILE_ATTRIBUTES) << "the link's target is untouched";
  TDirectory::Delete(outside);
}

TEST(Paths, GuidsInRegistryForm) {
  const String a = NewGuidString(), b = NewGuidString();
  EXPECT_NE(a, b);
  // 38 characters: braces at 0 and 37, hyphens at 9, 14, 19 and 24, upper-case hex digits
  // everywhere else.
  ASSERT_EQ(a.size(), 38u);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const wchar_t c = a[i];
    if (i == 0)
      EXPECT_EQ(c, L'{');
    else if (i == 37)
      EXPECT_EQ(c, L'}');
    else if (i == 9 || i == 14 || i == 19 || i == 24)
      EXPECT_EQ(c, L'-');
    else
      EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')) << i;
  }
}

TEST(Errors, OsErrorText) {
  try {
    RaiseLastOSError(ERROR_FILE_NOT_FOUND);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.ClassName(), L"EOSError");
    // The message is the code line, CRLF, then the system text for that code.
    EXPECT_EQ(e.Message(), L"System Error.  Code: 2.\r\n" + SysErrorMessage(ERROR_FILE_NOT_FOUND));
  }
  const String text = SysErrorMessage(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  // SysErrorMessage trims the text: no final period and no trailing whitespace or control
  // character.
  EXPECT_NE(text.back(), L'.');
  EXPECT_GT(text.back(), L' ');
}

TEST(Errors, FormatDirectives) {
  EXPECT_EQ(Format(L"%s %s", {String(L"EReadError"), String(L"Stream read error")}), L"EReadError Stream read error");
  // A width of 4 pads on the left but never cuts a longer number, and %% gives one percent sign.
  EXPECT_EQ(Format(L"[%4d] [%4d] %d%%", {std::int64_t{52}, std::int64_t{123456}, std::int64_t{-3}}), L"[  52] [123456] -3%");
}

}  // namespace
