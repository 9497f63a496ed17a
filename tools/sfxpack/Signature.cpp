#include "Signature.h"

#include <algorithm>

namespace sfxpack {
namespace {

constexpr std::size_t kSecurityIndex = 4;

struct Fields {
  std::size_t checksum = 0;
  std::size_t security = 0;  // 0: the directory has no security entry
};

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

Fields Locate(std::span<const std::uint8_t> head) {
  const std::size_t optional = U32(head, 0x3C) + 24;
  const bool pe32Plus = (head[optional] | head[optional + 1] << 8) == 0x20b;
  // Offsets within the optional header: the checksum sits at 64 in both widths; the count of
  // directory entries and the directory itself move by the 16 extra bytes of 64-bit fields.
  const std::size_t count = optional + (pe32Plus ? 108 : 92);
  const std::size_t directory = optional + (pe32Plus ? 112 : 96);
  Fields fields;
  fields.checksum = optional + 64;
  if (U32(head, count) > kSecurityIndex) fields.security = directory + 8 * kSecurityIndex;
  return fields;
}

}  // namespace

CertificateTable ReadCertificateTable(std::span<const std::uint8_t> head) {
  const Fields fields = Locate(head);
  if (fields.security == 0) return {};
  return {U32(head, fields.security), U32(head, fields.security + 4)};
}

void DropCertificateTable(std::span<std::uint8_t> head) {
  const Fields fields = Locate(head);
  std::fill_n(head.begin() + static_cast<std::ptrdiff_t>(fields.checksum), 4, 0);
  if (fields.security != 0) std::fill_n(head.begin() + static_cast<std::ptrdiff_t>(fields.security), 8, 0);
}

}  // namespace sfxpack
