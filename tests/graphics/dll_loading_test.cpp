// DLLs an installer loads at run time must come from System32, and none that is not a known
// system DLL may be imported: an import would load a copy planted beside the executable.
#include "graphics/GraphicsModule.h"
#include "graphics/kwGDIPlusClasses.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ImportedDlls() {
  const auto* base = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  return names;
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

TEST(DllLoading, OptionalDllsAreNotImported) {
  for (const std::string& name : ImportedDlls()) {
    EXPECT_NE(name, "gdiplus.dll");
    EXPECT_NE(name, "msimg32.dll");
    EXPECT_NE(name, "shcore.dll");
  }
}

// A window that closes before it first paints never needs GDI+; the first image asks for it.
TEST(DllLoading, GdiPlusLoadsWhenTheCodecsAreFirstAskedFor) {
  graphics::FinalizeModule();
  graphics::InitializeModule();
  EXPECT_EQ(graphics::gdip::GdiPlus(), nullptr) << "not at start-up";
  EXPECT_FALSE(graphics::TkwSmartImageCodecsRepository::Items().empty());
  EXPECT_NE(graphics::gdip::GdiPlus(), nullptr);
}

TEST(DllLoading, GdiPlusComesFromSystem32) {
  ASSERT_NE(graphics::LoadGdiPlus(), nullptr) << "GDI+ loads";
  for (const wchar_t* dll : {L"gdiplus.dll", L"msimg32.dll", L"shcore.dll"}) {
    HMODULE module = GetModuleHandleW(dll);
    ASSERT_NE(module, nullptr) << "loaded";
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(module, path, MAX_PATH);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(Lower(path).rfind(Lower(system) + L"\\", 0), 0u) << std::string(path, path + wcslen(path));
  }
}

}  // namespace
