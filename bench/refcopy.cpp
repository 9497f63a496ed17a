// refcopy PACKAGE DIR: the least any extractor must do, as the reference the stub's extraction is
// measured against: copies the byte ranges of every entry of PACKAGE (config.txt included) into
// files in DIR with a 1 MiB ReadFile/WriteFile loop, then deletes them. Prints nothing: it is
// timed as a whole process, as the stub is (benchrun).
#include "sfx/PayloadFormat.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class FileSource : public payload::Source {
 public:
  explicit FileSource(HANDLE file) : file_(file) {}
  std::uint64_t Size() override {
    LARGE_INTEGER size{};
    GetFileSizeEx(file_, &size);
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  void ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(position);
    DWORD got = 0;
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file_, buffer, static_cast<DWORD>(count), &got, nullptr) || got != count)
      throw payload::FormatError("read error");
  }

 private:
  HANDLE file_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: refcopy PACKAGE DIR\n", stderr);
    return 2;
  }
  const HANDLE package =
      CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (package == INVALID_HANDLE_VALUE) return 1;
  FileSource source(package);
  std::vector<std::uint8_t> head(payload::kHeadSize);
  source.ReadAt(0, head.data(), head.size());
  const std::uint64_t dataStart = payload::InspectStub(head, source.Size()).dataStart;
  std::vector<std::uint8_t> buffer(1 << 20);
  std::vector<std::wstring> written;
  for (const payload::Entry& entry : payload::ReadDirectory(source, dataStart)) {
    const std::wstring path = std::wstring(argv[2]) + L"\\" + std::wstring(entry.name.begin(), entry.name.end());
    const HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 1;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(entry.start);
    SetFilePointerEx(package, at, nullptr, FILE_BEGIN);
    for (std::uint32_t left = entry.size; left > 0;) {
      const DWORD n = left < buffer.size() ? left : static_cast<DWORD>(buffer.size());
      DWORD got = 0, put = 0;
      if (!ReadFile(package, buffer.data(), n, &got, nullptr) || got != n) return 1;
      if (!WriteFile(out, buffer.data(), n, &put, nullptr) || put != n) return 1;
      left -= n;
    }
    CloseHandle(out);
    written.push_back(path);
  }
  CloseHandle(package);
  for (const std::wstring& path : written) DeleteFileW(path.c_str());
  return 0;
}
