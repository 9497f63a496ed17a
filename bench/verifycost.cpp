// verifycost PACKAGE FOLDER: extracts every entry of PACKAGE into FOLDER as the stub does, and
// prints "copy_seconds=<s> verify_seconds=<s>": the time of the copies, and of reopening each
// file for reading and comparing it with the package (what keeps an extracted file from being
// swapped before the setup program runs).
#include "platform/IOUtils.h"
#include "sfx/EntryFile.h"
#include "sfx/untSFX.h"

#include <cstdio>
#include <vector>

namespace {

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: verifycost PACKAGE FOLDER\n", stderr);
    return 2;
  }
  try {
    const sfx::TSfxInfo info(argv[1]);
    const auto source = sfx::OpenPackage(argv[1]);
    double copy = 0, verify = 0;
    std::vector<std::unique_ptr<platform::THandleStream>> held;
    for (int i = 0; i < info.FileCount(); ++i) {
      const sfx::TAttachInfo entry = info.Files(i);
      const platform::String file = platform::TPath::Combine(argv[2], entry.FileName);
      double start = Now();
      {
        platform::TFileStream target(file, platform::fmCreate);
        sfx::CopyEntryBytes(*source, entry.StartPosition, entry.Size, target, [](std::int64_t) {});
      }
      copy += Now() - start;
      start = Now();
      held.push_back(sfx::OpenVerifiedEntryFile(file, *source, entry.StartPosition, entry.Size));
      verify += Now() - start;
    }
    std::printf("copy_seconds=%.3f verify_seconds=%.3f\n", copy, verify);
  } catch (const platform::Exception& e) {
    std::fprintf(stderr, "verifycost: %ls\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
