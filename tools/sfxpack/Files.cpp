#include "Files.h"

#include <memory>

namespace sfxpack {

std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string Quoted(const std::filesystem::path& path) {
  std::string quoted(1, '"');
  quoted += PathToUtf8(path);
  quoted += '"';
  return quoted;
}

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) throw Failure("cannot read " + Quoted(path) + ": it is a directory");
  stream_.open(path, std::ios::binary);
  if (!stream_) throw Failure("cannot open " + Quoted(path) + " for reading");
  stream_.seekg(0, std::ios::end);
  const std::streamoff end = stream_.tellg();
  if (end < 0) throw Failure("cannot read " + Quoted(path));
  size_ = static_cast<std::uint64_t>(end);
  stream_.seekg(0);
}

void InputFile::ReadAt(std::uint64_t position, void* buffer, std::size_t count) {
  if (position > size_ || count > size_ - position) throw Failure("cannot read " + Quoted(path_) + ": it is too short");
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(position));
  stream_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  if (stream_.gcount() != static_cast<std::streamsize>(count)) throw Failure("cannot read " + Quoted(path_));
}

void CopyBytes(std::istream& in, const std::string& from, std::ostream& out, const std::string& to,
               std::uint64_t count, Progress& progress) {
  const auto buffer = std::make_unique<char[]>(kCopyChunk);
  while (count > 0) {
    const std::size_t chunk = count < kCopyChunk ? static_cast<std::size_t>(count) : kCopyChunk;
    in.read(buffer.get(), static_cast<std::streamsize>(chunk));
    if (in.gcount() != static_cast<std::streamsize>(chunk)) throw Failure("cannot read " + from + ": it ended early");
    out.write(buffer.get(), static_cast<std::streamsize>(chunk));
    if (!out) throw Failure("cannot write " + to);
    progress.Advance(chunk);
    count -= chunk;
  }
}

}  // namespace sfxpack
