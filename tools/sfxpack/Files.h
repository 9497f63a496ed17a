// File access of the package builder: UTF-8 paths, a package as a payload::Source, and
// streamed copies in chunks, so no large file is ever held in memory.
#pragma once

#include "Progress.h"
#include "sfx/PayloadFormat.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sfxpack {

// Failures that end a command with kExitFailure; the message is shown as it is.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// NewFile could not create its file; Reason() is the system's word for why.
class CreateFailure : public Failure {
 public:
  CreateFailure(const std::string& message, std::string reason) : Failure(message), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

inline constexpr std::size_t kCopyChunk = 1 << 20;

std::filesystem::path PathFromUtf8(const std::string& text);
std::string PathToUtf8(const std::filesystem::path& path);
// The path in quotes, for messages.
std::string Quoted(const std::filesystem::path& path);
// Whether `path` itself (not what it leads to) is a symbolic link, a junction or another name
// that stands for something elsewhere.
bool IsLink(const std::filesystem::path& path);
// The name the file system holds for the last part of `path`, an existing file: on Windows its
// long name in its own letter case, however the path was typed (a short 8.3 name, other
// letters); elsewhere the last part as typed.
std::filesystem::path OwnName(const std::filesystem::path& path);
// On Windows, where the shell leaves wildcards to the program, a path whose last part holds `*` or
// `?` stands for what its folder holds that matches, files and folders, in the order of their
// names (none: an empty list); throws Failure when the folder cannot be searched. Any other path,
// and every path elsewhere, stands for itself.
std::vector<std::filesystem::path> Expanded(const std::filesystem::path& path);
// Puts the file `from` in the place of `to`, replacing what is there; the system's reason when it
// fails, else nothing.
std::string PutInPlace(const std::filesystem::path& from, const std::filesystem::path& to);
// Whether `folder` can be listed. On Windows the C run-time lists a folder by searching for
// "<full path>\\*" in MAX_PATH characters: with a longer path it would list another folder (the
// current one), or nothing.
bool CanList(const std::filesystem::path& folder);
// Lets an existing file be removed as on Linux, where the folder's permission decides: on
// Windows a read-only file is made writable. No link is followed.
void AllowRemoval(const std::filesystem::path& file);

// A file opened for reading; throws Failure when it cannot be opened.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& path);

  const std::filesystem::path& Path() const { return path_; }
  std::uint64_t Size() const { return size_; }
  // Fills exactly `count` bytes from `position` or throws Failure.
  void ReadAt(std::uint64_t position, void* buffer, std::size_t count);
  std::ifstream& Stream() { return stream_; }

 private:
  std::filesystem::path path_;
  std::ifstream stream_;
  std::uint64_t size_ = 0;
};

// A file that this run creates: the call fails when anything of that name exists already, a
// symbolic link included, so no link planted in its place is ever followed. Written through
// Stream(); Close() reports a failed write. A file that was not closed is removed.
class NewFile {
 public:
  explicit NewFile(const std::filesystem::path& path);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  std::ostream& Stream() { return stream_; }
  // Throws Failure, naming the file `to`, when a write or the close failed.
  void Close(const std::string& to);

 private:
  class Buffer;
  std::filesystem::path path_;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

// An open package as the payload reader sees it.
class FileSource : public payload::Source {
 public:
  explicit FileSource(InputFile& file) : file_(file) {}
  std::uint64_t Size() override { return file_.Size(); }
  void ReadAt(std::uint64_t position, void* buffer, std::size_t count) override {
    file_.ReadAt(position, buffer, count);
  }

 private:
  InputFile& file_;
};

// "cannot write `to`", with the system's reason for the error number, when there is one.
Failure WriteFailure(const std::string& to, int error);

// Copies exactly `count` bytes from the current position of `in` (named `from` in messages) to
// `out` (named `to`) in chunks of kCopyChunk; throws Failure when the input ends early or a
// write fails.
void CopyBytes(std::istream& in, const std::string& from, std::ostream& out, const std::string& to,
               std::uint64_t count, Progress& progress);

}  // namespace sfxpack
