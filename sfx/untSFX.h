// The payload reader: finds the payload behind the program's own executable image, reads its
// entry directory and loads the configuration. Filled once at start-up, read-only afterwards.
#pragma once

#include "platform/Classes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sfx {

using platform::String;

struct TAttachInfo {
  String FileName;
  std::int64_t StartPosition = 0;  // file offset of the first content byte
  std::int32_t Size = 0;
};

using TAttachInfoArray = std::vector<TAttachInfo>;

class TSfxInfo {
 public:
  // Reads the package `fileName`; at start-up that is the program's own file. Raises
  // EFOpenError when the file cannot be opened and EReadError when it holds no well-formed
  // payload or a configuration larger than 1 MiB.
  explicit TSfxInfo(String fileName);

  int FileCount() const { return FFileCount; }
  // A copy of entry `index`, 0 <= index < FileCount().
  TAttachInfo Files(int index) const { return FAttaches[static_cast<std::size_t>(index)]; }
  const platform::TStringList& Config() const { return FConfig; }
  const String& FileName() const { return FFileName; }
  std::int64_t DataStartPosition() const { return FDataStartPosition; }

 private:
  void ReadAttaches();
  void LoadConfig();

  String FFileName;
  std::int64_t FDataStartPosition = 0;
  int FFileCount = 0;
  TAttachInfoArray FAttaches;
  platform::TStringList FConfig;
};

// The payload start of the image in `fileName` by the stub's rule for this build (the NT headers
// of a PE32 build are 248 bytes, of a PE32+ build 264); 0 when it cannot be determined.
std::int64_t GetDataStartPosition(const String& fileName);

// Opens a package for reading, others may read and write. A scanner briefly locks a freshly
// downloaded file, so a sharing violation is retried for about 1.5 s.
std::unique_ptr<platform::THandleStream> OpenPackage(const String& fileName);

// The one instance, created at start-up and freed at shut-down.
extern TSfxInfo* SfxInfo;

}  // namespace sfx
