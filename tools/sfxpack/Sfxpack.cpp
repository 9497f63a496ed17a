/*
 * Runs one command line: parses it, dispatches the chosen command, and turns each outcome into an
 * exit code and console messages. A usage error gives kExitUsage with a hint. A Failure or other
 * std::exception thrown while running gives kExitFailure. Otherwise the command's own code is
 * returned, and verify is the only command that chooses it.
 */
#include "Sfxpack.h"

#include "CommandLine.h"
#include "ConfigText.h"
#include "Files.h"
#include "PackageExtractor.h"
#include "PackageReader.h"
#include "PackageVerifier.h"
#include "PackageWriter.h"
#include "Text.h"

namespace sfxpack {
namespace {

void List(const ListCommand& command, const Console& console) {
  PackageReader package(PathFromUtf8(command.package));
  std::optional<std::vector<std::string>> lines;
  try {
    if (const std::optional<std::string> config = package.ConfigText()) {
      lines.emplace();
      // Configuration lines are read as Windows-1252 and converted, so the listing is UTF-8
      // throughout.
      for (const std::string& line : SplitConfigLines(*config)) lines->push_back(Windows1252ToUtf8(line));
    }
  } catch (const Failure& e) {
    // An unreadable configuration costs only its lines: a placeholder stands in, so the listing
    // still shows a configuration section.
    console.Warn(e.what());  // the entries are still listed
    lines.emplace(std::vector<std::string>{"(not shown: larger than 1 MiB)"});
  }
  console.out << FormatListing(package.DataStart(), package.Entries(), lines);
}

int Verify(const VerifyCommand& command, const Console& console) {
  const Verdict verdict = VerifyPackage(PathFromUtf8(command.package));
  for (const std::string& warning : verdict.warnings) console.Warn(warning);
  for (const std::string& error : verdict.errors) console.Error(error);
  // The signature status is printed whenever it was determined, even for a bad package.
  if (!verdict.signature.empty()) console.out << command.package << ": " << verdict.signature << '\n';
  if (!verdict.Good()) {
    console.err << command.package << ": bad package\n";
    return kExitFailure;
  }
  console.out << command.package << ": good package, " << verdict.entries
              << (verdict.entries == 1 ? " entry\n" : " entries\n");
  return kExitOk;
}

// Commands other than verify report failure only by throwing, so reaching the end means success.
int Execute(const Command& command, const Console& console) {
  if (const auto* help = std::get_if<HelpCommand>(&command)) {
    console.out << UsageText(help->topic);
  } else if (const auto* create = std::get_if<CreateCommand>(&command)) {
    CreatePackage(*create, console);
  } else if (const auto* list = std::get_if<ListCommand>(&command)) {
    List(*list, console);
  } else if (const auto* verify = std::get_if<VerifyCommand>(&command)) {
    return Verify(*verify, console);
  } else if (const auto* extract = std::get_if<ExtractCommand>(&command)) {
    ExtractPackage(PathFromUtf8(extract->package), PathFromUtf8(extract->directory), console);
  }
  return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args, const Console& console) {
  Command command;
  try {
    command = ParseCommandLine(args);
  } catch (const UsageError& e) {
    console.Error(e.what());
    console.err << "Try \"sfxpack --help\".\n";
    return kExitUsage;
  }
  try {
    // Warnings and errors already went to the console before the code is returned or the catch
    // below runs.
    const int code = Execute(command, console);
    // Results lost on the way out (a full disk behind a redirection) are a failure.
    if (!console.out.flush()) throw Failure("cannot write the results to the standard output");
    return code;
  } catch (const Failure& e) {
    console.Error(e.what());
  } catch (const std::exception& e) {
    console.Error(e.what());
  }
  return kExitFailure;
}

}  // namespace sfxpack
