// Feeds arbitrary files to the payload-start rule, the stub check and the directory reader:
// none may read outside the input, and every entry they accept must lie inside it.
#include "sfx/PayloadFormat.h"

#include <cstdlib>
#include <cstring>
#include <span>

namespace {

class BufferSource : public payload::Source {
 public:
  BufferSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t Size() override { return size_; }
  void ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
    if (position > size_ || count > size_ - position) std::abort();  // the reader checks before it reads
    std::memcpy(buffer, data_ + position, count);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

void ReadAndCheck(BufferSource& source, std::uint64_t dataStart, std::size_t size) {
  try {
    for (const payload::Entry& entry : payload::ReadDirectory(source, dataStart)) {
      if (entry.start > size || entry.size > size - entry.start) std::abort();
      payload::CheckEntryName(entry.name);
      payload::IsConfigName(entry.name);
    }
  } catch (const payload::FormatError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> head(data, size < payload::kHeadSize ? size : payload::kHeadSize);
  BufferSource source(data, size);
  for (std::uint32_t nt : {payload::kNtHeadersSizePE32, payload::kNtHeadersSizePE32Plus}) {
    const std::uint64_t start = payload::DataStartPosition(head, size, nt);
    if (start > size) std::abort();
    ReadAndCheck(source, start, size);
  }
  try {
    const payload::StubImage stub = payload::InspectStub(head, size);
    if (stub.dataStart == 0 || stub.dataStart > size) std::abort();
  } catch (const payload::FormatError&) {
  }
  return 0;
}
