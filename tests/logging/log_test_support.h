// What the log tests share: a writer over a memory stream the test can read byte by byte, and
// the pattern of a time stamp.
#pragma once

#include "logging/kwLogging.h"

#include <memory>
#include <string>

namespace log_testing {

// A stream writer whose bytes stay readable until the writer is shut down.
struct StreamLog {
  StreamLog() : stream(new platform::TMemoryStream), log(std::make_shared<logging::TkwLogStreamEx>(
                                                         std::unique_ptr<platform::TStream>(stream))) {}
  std::string Bytes() const { return {stream->Bytes().begin(), stream->Bytes().end()}; }

  platform::TMemoryStream* stream;  // owned by the log
  std::shared_ptr<logging::IkwLogStream> log;
};

// A time stamp and its blank in bytes; groups: year, month, day, hour, time separator, minute,
// second, milliseconds. The separator is the user's and may be changed by another test.
inline constexpr const char* kStampPattern =
    R"(\[(\d{4})\.(\d\d)\.(\d\d) (\d\d)([^\d\]]+)(\d\d)\5(\d\d)\5(\d{3})\] )";

inline const std::string kSeparatorLine = std::string(120, '-') + "\r\n";

// An error that carries a stack trace.
class ETraced : public platform::Exception {
 public:
  ETraced(platform::String message, platform::String trace)
      : Exception(std::move(message)), trace_(std::move(trace)) {}
  const wchar_t* ClassName() const override { return L"ETraced"; }
  platform::String StackTrace() const override { return trace_; }

 private:
  platform::String trace_;
};

}  // namespace log_testing
