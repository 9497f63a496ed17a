/*
 * Turns sfxpack's arguments into one Command and supplies its usage texts. ParseCommandLine checks
 * the command name, then scans the arguments for a help request before parsing anything, so
 * "--help" is honoured even on a command line that would otherwise fail. It then hands an
 * ArgumentReader to ParseCreate or Operands, which throw UsageError at the first mistake.
 * UsageText puts together the text of one command, or of all of them, and always ends it with the
 * exit status lines.
 */
#include "CommandLine.h"

#include <string_view>

namespace sfxpack {
namespace {

// The wildcard line is part of this literal only in Windows builds, since the adjacent string
// literals are joined after preprocessing.
constexpr std::string_view kCreateUsage =
    "sfxpack create -o PACKAGE --stub STUB [--setup NAME] [--title TEXT] [--config FILE] FILE...\n"
    "  Writes PACKAGE: the executable image of STUB followed by a payload of the FILEs.\n"
    "  A FILE is stored under its base name; a directory adds the files directly in it (the\n"
    "  stub creates no subfolders: a file in a subfolder is refused, a link to a folder skipped).\n"
#ifdef _WIN32
    "  The last part of a FILE to pack may hold the wildcards * and ? (dist\\*.dll).\n"
#endif
    "  -o, --output PACKAGE  the package to write; replaced only when everything succeeded\n"
    "  --stub STUB           the stub executable; anything behind its image is dropped\n"
    "  --setup NAME          the entry started after extraction (\"Setup=\" in config.txt)\n"
    "  --title TEXT          the window title (\"Title=\" in config.txt)\n"
    "  --config FILE         stores FILE as config.txt, as it is (not with --setup/--title)\n";

constexpr std::string_view kListUsage =
    "sfxpack list PACKAGE\n"
    "  Prints the entries (offset, size, name) and the lines of config.txt.\n";

constexpr std::string_view kVerifyUsage =
    "sfxpack verify PACKAGE\n"
    "  Checks the structure: the stub's rule finds the payload, the directory is well formed,\n"
    "  the names are valid, there is at most one config.txt and its Setup names an entry.\n"
    "  Duplicate names are warnings. Exit status 0 when the package is good, 1 when it is not.\n";

constexpr std::string_view kExtractUsage =
    "sfxpack extract PACKAGE DIR\n"
    "  Writes every entry, config.txt included, below DIR (created when missing).\n";

constexpr std::string_view kExitCodes =
    "Exit status: 0 success, 1 failure or bad package, 2 usage error.\n"
    "Every command takes --help.\n";

bool IsHelp(std::string_view arg) {
#ifdef _WIN32
  if (arg == "/?") return true;  // how Windows programs are asked
#endif
  return arg == "--help" || arg == "-h";
}

// The options of create that take the next argument as their value.
bool TakesValue(std::string_view arg) {
  // The help scan in ParseCommandLine uses this to step over a value, so it must list exactly the
  // options that ParseCreate reads a separate value for.
  return arg == "-o" || arg == "--output" || arg == "--stub" || arg == "--setup" || arg == "--title" ||
         arg == "--config";
}

// Walks the arguments after the command name.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

  bool AtEnd() const { return next_ >= args_.size(); }
  // No bounds check: every caller tests AtEnd first.
  const std::string& Take() { return args_[next_++]; }

  std::string TakeValue(const std::string& option) {
    // Consumes the next argument whatever it looks like, so "-o --stub" makes "--stub" the package
    // name.
    if (AtEnd()) throw UsageError(option + " needs a value");
    return Take();
  }

 private:
  const std::vector<std::string>& args_;
  // Starts at 1 because args[0] is the command name.
  std::size_t next_ = 1;
};

void SetOnce(std::optional<std::string>& field, const std::string& option, std::string value) {
  // A repeated option is refused even when the value is the same. "-o" and "--output" fill the
  // same field, so "-o a --output b" fails here.
  if (field) throw UsageError(option + " is given twice");
  field = std::move(value);
}

CreateCommand ParseCreate(ArgumentReader& reader) {
  std::optional<std::string> output, stub;
  CreateCommand create;
  bool optionsEnded = false;
  while (!reader.AtEnd()) {
    std::string arg = reader.Take();
    // Operands pass through unchanged: every argument after "--", the empty string, and a lone
    // "-", which names a file called "-".
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      create.inputs.push_back(std::move(arg));
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string> inlineValue;
    // Only long options take "=value": "--title=My App" gives the option "--title" and the value
    // "My App", while "-o=x" stays whole and is rejected as an unknown option.
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      inlineValue = arg.substr(equals + 1);
      arg.resize(equals);
    }
    // Evaluated only once the option is recognised, so an unknown option never consumes the
    // argument after it.
    auto value = [&] { return inlineValue ? *inlineValue : reader.TakeValue(arg); };
    if (arg == "-o" || arg == "--output")
      SetOnce(output, arg, value());
    else if (arg == "--stub")
      SetOnce(stub, arg, value());
    else if (arg == "--setup")
      SetOnce(create.setup, arg, value());
    else if (arg == "--title")
      SetOnce(create.title, arg, value());
    else if (arg == "--config")
      SetOnce(create.config, arg, value());
    else
      throw UsageError("unknown option " + arg);
  }
  // These checks run only after every argument has been read, so a missing option is reported even
  // when a later argument would have supplied it.
  if (!output) throw UsageError("create needs -o PACKAGE");
  if (!stub) throw UsageError("create needs --stub STUB");
  if (create.config && (create.setup || create.title))
    throw UsageError("--config cannot be combined with --setup or --title");
  if (create.inputs.empty()) throw UsageError("create needs at least one FILE");
  create.output = *output;
  create.stub = *stub;
  return create;
}

// Unlike ParseCreate, there are no options here: before "--", any argument longer than one
// character that starts with '-' is refused, and a lone "-" is an operand.
std::vector<std::string> Operands(ArgumentReader& reader, const std::string& command, std::size_t count) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  while (!reader.AtEnd()) {
    const std::string& arg = reader.Take();
    // Only the first "--" ends the options; a second one becomes an operand.
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg + " for " + command);
    operands.push_back(arg);
  }
  if (operands.size() != count)
    throw UsageError(command + " takes " + (count == 1 ? "one argument" : "two arguments"));
  return operands;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args[0];
  if (IsHelp(command)) return HelpCommand{};
  if (command != "create" && command != "list" && command != "verify" && command != "extract")
    throw UsageError("unknown command " + command);
  // The scan stops at "--", so "create -o p --stub s -- -h" packs a file named "-h" instead of
  // printing help.
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (IsHelp(args[i])) return HelpCommand{command};
    if (command == "create" && TakesValue(args[i])) ++i;  // a value, even "-h", is no request for help
  }

  ArgumentReader reader(args);
  if (command == "create") return ParseCreate(reader);
  if (command == "extract") {
    auto operands = Operands(reader, command, 2);
    return ExtractCommand{operands[0], operands[1]};
  }
  auto operands = Operands(reader, command, 1);
  if (command == "list") return ListCommand{operands[0]};
  // Only "verify" can reach this point, because the command name was checked above.
  return VerifyCommand{operands[0]};
}

std::string UsageText(const std::string& topic) {
  std::string text;
  if (topic == "create") text = kCreateUsage;
  else if (topic == "list") text = kListUsage;
  else if (topic == "verify") text = kVerifyUsage;
  else if (topic == "extract") text = kExtractUsage;
  else {
    // An empty or unknown topic gets the whole text: this heading, then every command's usage
    // separated by blank lines.
    text = "sfxpack: builds and inspects self-extracting installer packages.\n\n";
    for (std::string_view part : {kCreateUsage, kListUsage, kVerifyUsage, kExtractUsage}) {
      text += part;
      text += '\n';
    }
  }
  return text.append(kExitCodes);
}

}  // namespace sfxpack
