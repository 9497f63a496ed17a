// The command line of sfxpack: commands, their options and their usage texts.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace sfxpack {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command failed, or the package is bad
inline constexpr int kExitUsage = 2;

// A command line that does not say what to do; the message names the mistake.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Arguments are UTF-8 text.
struct CreateCommand {
  std::string output;
  std::string stub;
  std::optional<std::string> setup;
  std::optional<std::string> title;
  std::optional<std::string> config;
  std::vector<std::string> inputs;
};

struct ListCommand {
  std::string package;
};

struct VerifyCommand {
  std::string package;
};

struct ExtractCommand {
  std::string package;
  std::string directory;
};

// "--help" alone, or after a command (`topic` is then its name).
struct HelpCommand {
  std::string topic;
};

using Command = std::variant<CreateCommand, ListCommand, VerifyCommand, ExtractCommand, HelpCommand>;

// Throws UsageError.
Command ParseCommandLine(const std::vector<std::string>& args);

// The usage of one command, or of all when `topic` is empty or unknown.
std::string UsageText(const std::string& topic);

}  // namespace sfxpack
