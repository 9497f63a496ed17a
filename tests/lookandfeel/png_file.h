// A small PNG writer and reader for reference images: 8-bit RGB, or an 8-bit palette when the
// image has at most 256 colours, rows unfiltered and compressed with zlib (link pngfile); the
// reader reads what the writer writes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

namespace pngfile {

// Pixels as 0x00RRGGBB, rows top first.
struct Image {
  // Pixel (x, y) is at index y * width + x, so pixels holds width * height entries.
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

namespace detail {

// Table-driven CRC as PNG chunks need it. A caller can pass a running value to continue it, and
// the result is not inverted, so Chunk XORs it with all ones.
inline std::uint32_t Crc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0xFFFFFFFFu) {
  // The table is a static local, built once on the first call.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Big-endian, the order PNG uses for its integers.
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline std::uint32_t Get32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Writes a chunk as length, type, data and CRC. The CRC covers the type and data but not the
// length, so start is taken after the length is written.
inline void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

inline std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw) {
  // compressBound gives the worst-case output size, so compress2 has room for any input; on
  // failure the empty result tells Write to give up.
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(raw.size())));
  uLongf size = static_cast<uLongf>(out.size());
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
  out.resize(size);
  return out;
}

// Exactly `size` bytes out of the zlib stream; false for anything else.
inline bool Uncompress(const std::vector<std::uint8_t>& z, std::size_t size, std::vector<std::uint8_t>& raw) {
  raw.resize(size);
  uLongf got = static_cast<uLongf>(size);
  // A stream that inflates to fewer bytes than asked also fails.
  return uncompress(raw.data(), &got, z.data(), static_cast<uLong>(z.size())) == Z_OK && got == size;
}

}  // namespace detail

// Counts distinct colours to choose between a palette and RGB.
inline bool Write(const std::string& path, const Image& image) {
  std::map<std::uint32_t, std::uint8_t> palette;
  for (std::uint32_t p : image.pixels) {
    // The size is checked before each insert, so the map stops at 257 entries: for example, 300
    // colours leave 257, and 257 > 256 selects RGB.
    if (palette.size() > 256) break;
    // The top byte is masked off, so colours that differ only there share one entry.
    palette.emplace(p & 0xFFFFFF, 0);
  }
  const bool indexed = palette.size() <= 256;
  std::vector<std::uint8_t> plte;
  if (indexed) {
    std::uint8_t index = 0;
    // std::map iterates in ascending colour order, so palette indices follow sorted colour values,
    // and with at most 256 entries they fit 0 to 255.
    for (auto& [colour, slot] : palette) {
      slot = index++;
      plte.push_back(static_cast<std::uint8_t>(colour >> 16));
      plte.push_back(static_cast<std::uint8_t>(colour >> 8));
      plte.push_back(static_cast<std::uint8_t>(colour));
    }
  }
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < image.height; ++y) {
    // Each row starts with filter type 0, so its bytes are stored as they are.
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFF;
      if (indexed) {
        // Every masked pixel is already in the map, since indexing is chosen only when the scan
        // saw the whole image.
        raw.push_back(palette[p]);
      } else {
        raw.push_back(static_cast<std::uint8_t>(p >> 16));
        raw.push_back(static_cast<std::uint8_t>(p >> 8));
        raw.push_back(static_cast<std::uint8_t>(p));
      }
    }
  }
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  detail::Put32(ihdr, static_cast<std::uint32_t>(image.width));
  detail::Put32(ihdr, static_cast<std::uint32_t>(image.height));
  // Bit depth 8, colour type 3 (palette) or 2 (RGB), then compression, filter and interlace method
  // all 0.
  ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(indexed ? 3 : 2), 0, 0, 0});
  detail::Chunk(out, "IHDR", ihdr);
  if (indexed) detail::Chunk(out, "PLTE", plte);
  const std::vector<std::uint8_t> idat = detail::Compress(raw);
  // A compression failure writes no file.
  if (idat.empty()) return false;
  detail::Chunk(out, "IDAT", idat);
  detail::Chunk(out, "IEND", {});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // Both results count: the write must have taken every byte and the close must succeed, since
  // closing can flush buffered data.
  return std::fclose(file) == 0 && ok;
}

inline bool Read(const std::string& path, Image& image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<std::uint8_t> data;
  // The file is read in 64 KiB blocks into one vector.
  std::uint8_t buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    data.insert(data.end(), buffer, buffer + n);
  std::fclose(file);
  if (data.size() < 8) return false;
  std::vector<std::uint8_t> plte, idat;
  int colourType = -1;
  // Each chunk takes 12 bytes beyond its body, for length, type and CRC; the CRC is stepped over.
  for (std::size_t pos = 8; pos + 12 <= data.size();) {
    const std::uint32_t length = detail::Get32(&data[pos]);
    // A chunk that runs past the end of the data rejects the whole file.
    if (pos + 12 + length > data.size()) return false;
    const std::string type(reinterpret_cast<const char*>(&data[pos + 4]), 4);
    const std::uint8_t* body = &data[pos + 8];
    if (type == "IHDR") {
      image.width = static_cast<int>(detail::Get32(body));
      image.height = static_cast<int>(detail::Get32(body + 4));
      // Only bit depth 8 and interlace method 0 are accepted, which is what Write produces.
      if (body[8] != 8 || body[12] != 0) return false;
      colourType = body[9];
    } else if (type == "PLTE") {
      plte.assign(body, body + length);
    } else if (type == "IDAT") {
      // IDAT bodies are joined, since the zlib stream may be split across several chunks.
      idat.insert(idat.end(), body, body + length);
    }
    pos += 12 + length;
  }
  if (colourType != 2 && colourType != 3) return false;
  if (image.width <= 0 || image.height <= 0) return false;
  const int bytes = colourType == 3 ? 1 : 3;
  // A filter byte plus the pixel bytes: a 75-pixel RGB row takes 75 * 3 + 1 = 226 bytes.
  const std::size_t stride = static_cast<std::size_t>(image.width) * bytes + 1;
  std::vector<std::uint8_t> raw;
  // The inflated data must be exactly height rows of stride bytes.
  if (!detail::Uncompress(idat, stride * image.height, raw)) return false;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = &raw[y * stride];
    // Only filter type 0 is accepted, matching Write.
    if (row[0] != 0) return false;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p;
      if (colourType == 3) {
        const std::size_t i = row[1 + x] * 3u;
        // The palette index times 3 must leave three bytes inside the PLTE data; a missing or
        // short palette fails here.
        if (i + 2 >= plte.size()) return false;
        p = (std::uint32_t{plte[i]} << 16) | (std::uint32_t{plte[i + 1]} << 8) | plte[i + 2];
      } else {
        p = (std::uint32_t{row[1 + 3 * x]} << 16) | (std::uint32_t{row[2 + 3 * x]} << 8) | row[3 + 3 * x];
      }
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = p;
    }
  }
  return true;
}

}  // namespace pngfile
