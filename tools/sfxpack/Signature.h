// The Authenticode signature of a PE file, as far as a package builder must know it: the
// certificate table that the security entry of the optional header's data directory points at
// (a file offset and a size, always at the end of the file), and the header checksum that
// signing tools set.
#pragma once

#include <cstdint>
#include <span>

namespace sfxpack {

struct CertificateTable {
  std::uint32_t offset = 0;  // a file offset, not an address
  std::uint32_t size = 0;
  bool Present() const { return size != 0; }
};

// The table named by the head of a PE image that payload::InspectStub accepted.
CertificateTable ReadCertificateTable(std::span<const std::uint8_t> head);

// Clears the security entry and the header checksum in such a head. The table itself lay
// behind the image and is not copied with it; an entry left pointing there would point into
// the payload, and Windows would call the package's signature damaged. A checksum of 0 is what
// an image that was never checksummed carries.
void DropCertificateTable(std::span<std::uint8_t> head);

}  // namespace sfxpack
