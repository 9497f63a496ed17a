// The package that the window's tests read as the running stub's own: written to a fresh
// temporary folder and installed as sfx::SfxInfo for the lifetime of this object.
#pragma once

#include "platform/IOUtils.h"
#include "sfx/untSFX.h"
#include "tests/support/synthetic_package.h"

#include <vector>

namespace testing_support {

class TInstalledPackage {
 public:
  explicit TInstalledPackage(const std::vector<TestEntry>& entries)
      : folder_(platform::TPath::Combine(platform::TPath::GetTempPath(), platform::NewGuidString())) {
    platform::TDirectory::CreateDirectory(folder_);
    const platform::String package = folder_ + L"\\package.exe";
    const auto bytes = MakePackage(entries, sizeof(void*) == 8);
    platform::TFileStream(package, platform::fmCreate).WriteBuffer(bytes.data(), bytes.size());
    sfx::SfxInfo = new sfx::TSfxInfo(package);
  }
  ~TInstalledPackage() {
    delete sfx::SfxInfo;
    sfx::SfxInfo = nullptr;
    platform::TDirectory::Delete(folder_);
  }
  TInstalledPackage(const TInstalledPackage&) = delete;
  TInstalledPackage& operator=(const TInstalledPackage&) = delete;

 private:
  platform::String folder_;
};

}  // namespace testing_support
