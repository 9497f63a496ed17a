#include "Files.h"

#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sfxpack {
namespace {

#ifdef _WIN32
// The system's text for an error, in UTF-8 like every other text here (the C++ library would give
// it in the ANSI code page), without its closing full stop: it stands inside sentences.
std::string SystemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "error " + std::to_string(error);
  std::u16string reason(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  while (!reason.empty() && std::u16string_view(u"\r\n .").find(reason.back()) != std::u16string_view::npos)
    reason.pop_back();
  return Utf16ToUtf8(reason);
}

// The directory entry of `path` as its folder lists it.
std::optional<WIN32_FIND_DATAW> FindEntry(const std::filesystem::path& path) {
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(find);
  return data;
}

// `*` any run of characters, `?` one, the rest as it stands: both sides come case-folded.
bool MatchesFrom(std::u16string_view name, std::u16string_view pattern) {
  constexpr std::size_t kNone = std::u16string_view::npos;
  std::size_t n = 0, p = 0, star = kNone, starAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      starAt = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != kNone) {
      p = star + 1;  // the last star takes one more character
      n = ++starAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// The long name against the pattern (its NameKey), without regard to letter case as Windows
// compares names: the system's search also tries each file's short 8.3 name, so "*.txt" would
// find "notes.txt~" (NOTES~1.TXT). A closing ".*" may match nothing, as users of Windows expect
// of "*.*".
bool Matches(const std::wstring& name, std::u16string_view pattern) {
  const std::u16string key = NameKey(std::u16string(name.begin(), name.end()));
  return MatchesFrom(key, pattern) ||
         (pattern.ends_with(u".*") && MatchesFrom(key, pattern.substr(0, pattern.size() - 2)));
}

// CREATE_NEW fails on any existing name, a link included: the exclusive create is what keeps a
// link from being followed here. Deleting is shared so that a run ended from the console can
// remove the file while it is still open (TemporaryFile).
int CreateNew(const std::filesystem::path& path, std::string& why) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = SystemReason(GetLastError());
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    why = std::strerror(errno);
    CloseHandle(file);
  }
  return fd;
}
int WriteSome(int fd, const char* data, std::size_t count) {
  return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30)));
}
int CloseFile(int fd) { return _close(fd); }
#else
int CreateNew(const std::filesystem::path& path, std::string& why) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) why = std::strerror(errno);
  return fd;
}
ssize_t WriteSome(int fd, const char* data, std::size_t count) { return write(fd, data, count); }
int CloseFile(int fd) { return close(fd); }
#endif

// ": " and the system's reason for an error number, or nothing for 0.
std::string Because(int error) { return error != 0 ? std::string(": ") + std::strerror(error) : std::string(); }

// Why a file could not be opened for reading. Windows' C run-time says "Permission denied" also
// for a file that another program holds open; the system itself says so.
std::string WhyNotOpened(const std::filesystem::path& path, int error) {
#ifdef _WIN32
  if (error != EACCES) return Because(error);
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ": " + SystemReason(GetLastError());
  CloseHandle(file);
#endif
  return Because(error);
}

}  // namespace

bool IsLink(const std::filesystem::path& path) {
#ifdef _WIN32
  // The standard library's link test knows nothing of reparse points here; the directory entry
  // does. A name surrogate (symbolic link, junction) leads elsewhere; other reparse points (files
  // kept in the cloud, deduplicated files) are ordinary files and folders. Wine gives its links
  // the tag 0.
  const std::optional<WIN32_FIND_DATAW> entry = FindEntry(path);
  return entry && (entry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (IsReparseTagNameSurrogate(entry->dwReserved0) || entry->dwReserved0 == 0);
#else
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
#endif
}

std::filesystem::path OwnName(const std::filesystem::path& path) {
#ifdef _WIN32
  if (const std::optional<WIN32_FIND_DATAW> entry = FindEntry(path)) return entry->cFileName;
#endif
  return path.filename();
}

std::vector<std::filesystem::path> Expanded(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring last = path.filename().native();
  if (last.find_first_of(L"*?") == std::wstring::npos) return {path};
  const std::u16string pattern = NameKey(std::u16string(last.begin(), last.end()));
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};
    throw Failure("cannot search for " + Quoted(path) + ": " + SystemReason(error));
  }
  std::vector<std::wstring> names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L".." && Matches(name, pattern)) names.push_back(name);
  } while (FindNextFileW(find, &data));
  // A search that breaks off would leave files out of the package unseen.
  const DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) throw Failure("cannot search for " + Quoted(path) + ": " + SystemReason(error));
  std::sort(names.begin(), names.end());
  std::vector<std::filesystem::path> matches;
  for (const std::wstring& name : names) matches.push_back(path.parent_path() / name);
  return matches;
#else
  return {path};
#endif
}

std::string PutInPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
  // Asked directly, the system tells a file held open by another program from one the user may
  // not replace.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
  return SystemReason(GetLastError());
#else
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error ? error.message() : std::string();
#endif
}

bool CanList(const std::filesystem::path& folder) {
#ifdef _WIN32
  // The listing searches for "<full path>\\*", which must fit in MAX_PATH with its terminator.
  std::error_code error;
  return std::filesystem::absolute(folder, error).native().size() + 2 < MAX_PATH;
#else
  (void)folder;
  return true;
#endif
}

void AllowRemoval(const std::filesystem::path& file) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    SetFileAttributesW(file.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
#else
  (void)file;
#endif
}

// Writes to a file descriptor in blocks; a failed write makes the stream bad.
class NewFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd), block_(1 << 16) { setp(block_.data(), block_.data() + block_.size()); }
  ~Buffer() override {
    if (fd_ >= 0) CloseFile(fd_);
  }
  bool Close() {
    const bool flushed = Flush();
    const bool closed = CloseFile(fd_) == 0;
    if (!closed && error_ == 0) error_ = errno;
    fd_ = -1;
    return flushed && closed;
  }
  // The system's error number of the first write or close that failed; 0 when none gave one.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (count >= static_cast<std::streamsize>(block_.size())) {
      if (!Flush() || !WriteAll(data, static_cast<std::size_t>(count))) return 0;
      return count;
    }
    return std::streambuf::xsputn(data, count);
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(block_.data(), block_.data() + block_.size());
    return written;
  }
  bool WriteAll(const char* data, std::size_t count) {
    while (count > 0) {
      const auto n = WriteSome(fd_, data, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0 && error_ == 0) error_ = errno;
        return false;
      }
      data += n;
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_;
  int error_ = 0;
  std::vector<char> block_;
};

NewFile::NewFile(const std::filesystem::path& path) : path_(path), stream_(nullptr) {
  std::string why;
  const int fd = CreateNew(path, why);
  if (fd < 0) {
    path_.clear();  // not ours: never removed
    throw CreateFailure("cannot create " + Quoted(path) + ": " + why, why);
  }
  buffer_ = std::make_unique<Buffer>(fd);
  stream_.rdbuf(buffer_.get());
}

NewFile::~NewFile() {
  if (path_.empty()) return;
  buffer_.reset();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void NewFile::Close(const std::string& to) {
  const bool good = static_cast<bool>(stream_) && buffer_->Close();
  if (!good) throw WriteFailure(to, buffer_->Error());
  path_.clear();
}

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
  errno = 0;
  stream_.open(path, std::ios::binary);
  if (!stream_) {
    const int error = errno;  // before anything else can touch it
    throw Failure("cannot open " + Quoted(path) + " for reading" + WhyNotOpened(path, error));
  }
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

Failure WriteFailure(const std::string& to, int error) {
  return Failure("cannot write " + to + Because(error));
}

void CopyBytes(std::istream& in, const std::string& from, std::ostream& out, const std::string& to,
               std::uint64_t count, Progress& progress) {
  const auto buffer = std::make_unique<char[]>(kCopyChunk);
  while (count > 0) {
    const std::size_t chunk = count < kCopyChunk ? static_cast<std::size_t>(count) : kCopyChunk;
    in.read(buffer.get(), static_cast<std::streamsize>(chunk));
    if (in.gcount() != static_cast<std::streamsize>(chunk)) throw Failure("cannot read " + from + ": it ended early");
    errno = 0;
    out.write(buffer.get(), static_cast<std::streamsize>(chunk));
    if (!out) throw WriteFailure(to, errno);
    progress.Advance(chunk);
    count -= chunk;
  }
}

}  // namespace sfxpack
