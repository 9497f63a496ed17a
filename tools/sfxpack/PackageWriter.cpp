#include "PackageWriter.h"

#include "ConfigText.h"
#include "EntryNames.h"
#include "Files.h"
#include "InputFiles.h"
#include "PackageReader.h"
#include "Signature.h"
#include "TemporaryFile.h"
#include "Text.h"
#include "sfx/PayloadFormat.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <sstream>

namespace sfxpack {
namespace fs = std::filesystem;
namespace {

struct Stub {
  fs::path path;
  std::uint64_t imageSize = 0;  // where the payload goes: the end of the image by the stub's rule
};

Stub InspectStubFile(const fs::path& path) {
  InputFile file(path);
  try {
    return {path, PayloadStart(file)};
  } catch (const payload::FormatError& e) {
    throw Failure("cannot use " + Quoted(path) + " as the stub: " + e.what());
  }
}

// The configuration is a few lines of text, and the stub itself reads it into memory.
std::string ReadConfigFile(const fs::path& path) {
  InputFile file(path);
  if (file.Size() > static_cast<std::uint64_t>(payload::kMaxConfigSize))
    throw Failure(Quoted(path) + " is larger than 1 MiB; the stub refuses a larger configuration");
  std::string text(static_cast<std::size_t>(file.Size()), '\0');
  file.ReadAt(0, text.data(), text.size());
  return text;
}

std::optional<std::string> ConfigFor(const CreateCommand& command) {
  if (command.config) return ReadConfigFile(PathFromUtf8(*command.config));
  if (!command.setup && !command.title) return std::nullopt;
  try {
    return MakeConfigText(command.setup, command.title);
  } catch (const std::runtime_error& e) {
    throw Failure(e.what());
  }
}

// Beside the package, named after it, unless its name is so long that the additions would pass
// the longest name a file system allows (255).
fs::path TemporaryPathFor(const fs::path& package) {
  std::random_device random;
  std::ostringstream name;
  const std::string base = PathToUtf8(package.filename());
  name << '.' << (base.size() <= 200 ? base : std::string()) << ".sfxpack-" << std::hex << random() << random();
  return package.parent_path() / PathFromUtf8(name.str());
}

// The package replaces none of its inputs: a slip in -o, or a package written into the folder it
// is made from, would destroy a source file or pack the last package into the next.
void RefuseOutputAmongInputs(const fs::path& package, const std::vector<PackInput>& inputs,
                             const std::optional<std::string>& configFile) {
  std::error_code error;
  if (!fs::exists(package, error)) return;
  auto same = [&](const fs::path& input) { return fs::equivalent(package, input, error); };
  for (const PackInput& input : inputs)
    if (same(input.source))
      throw Failure("cannot write " + Quoted(package) + ": it is one of the inputs (" + Quoted(input.source) + ")");
  if (configFile && same(PathFromUtf8(*configFile)))
    throw Failure("cannot write " + Quoted(package) + ": it is the --config file");
}

void WriteBytes(std::ostream& out, const std::vector<std::uint8_t>& bytes, const std::string& to) {
  errno = 0;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw WriteFailure(to, errno);
}

void WriteEntryHeader(std::ostream& out, std::u16string_view name, std::uint64_t size, const std::string& to) {
  std::vector<std::uint8_t> header;
  payload::AppendName(header, name);
  payload::AppendInt32(header, static_cast<std::int32_t>(size));
  WriteBytes(out, header, to);
}

void CopyInput(const PackInput& input, std::ostream& out, const std::string& to, Progress& progress) {
  InputFile file(input.source);
  if (file.Size() != input.size) throw Failure(Quoted(input.source) + " changed while the package was written");
  CopyBytes(file.Stream(), Quoted(input.source), out, to, input.size, progress);
}

void WritePackage(std::ostream& out, const std::string& to, const Stub& stub, const std::vector<PackInput>& inputs,
                  const std::optional<std::string>& config, const Console& console) {
  std::uint64_t total = stub.imageSize;
  for (const PackInput& input : inputs) total += input.size;
  Progress progress(console.ProgressStream(), "Writing " + to, total);

  // The headers are written with the signature's traces removed, then the rest of the image.
  InputFile stubFile(stub.path);
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min<std::uint64_t>(stub.imageSize, payload::kHeadSize)));
  stubFile.ReadAt(0, head.data(), head.size());
  DropCertificateTable(head);
  WriteBytes(out, head, to);
  progress.Advance(head.size());
  stubFile.Stream().seekg(static_cast<std::streamoff>(head.size()));
  CopyBytes(stubFile.Stream(), Quoted(stub.path), out, to, stub.imageSize - head.size(), progress);

  std::vector<std::uint8_t> count;
  payload::AppendInt32(count, static_cast<std::int32_t>(inputs.size() + (config ? 1 : 0)));
  WriteBytes(out, count, to);
  for (const PackInput& input : inputs) {
    WriteEntryHeader(out, input.name, input.size, to);
    CopyInput(input, out, to, progress);
  }
  if (config) {
    WriteEntryHeader(out, payload::kConfigName, config->size(), to);
    WriteBytes(out, std::vector<std::uint8_t>(config->begin(), config->end()), to);
  }
}

}  // namespace

void CreatePackage(const CreateCommand& command, const Console& console) {
  const Stub stub = InspectStubFile(PathFromUtf8(command.stub));
  const std::vector<PackInput> inputs = CollectInputs(command.inputs, console);
  const std::optional<std::string> config = ConfigFor(command);
  if (inputs.size() + 1 > static_cast<std::size_t>(INT32_MAX)) throw Failure("too many files for one package");
  std::vector<std::u16string> names;
  for (const PackInput& input : inputs) {
    names.push_back(input.name);
    if (const auto longName = LongNameWarning(input.name)) console.Warn(*longName);
  }
  for (const std::string& message : DuplicateNames(names)) console.Warn(message);
  if (const auto untitled = UntitledWarning(config))
    console.Warn(*untitled + (command.config ? " (add a line Title=...)" : " (give --title)"));
  for (const std::string& warning : ConfigWarnings(config)) console.Warn(warning);
  if (config) {
    // Only a warning: the program may come with a later version of the package's contents.
    const std::optional<std::string> setup = ConfigValue(SplitConfigLines(*config), "Setup");
    if (const auto problem = setup ? SetupProblem(*setup, names) : std::nullopt)
      console.Warn(*problem + "; the stub will report that it cannot start it");
  }

  const fs::path package = PathFromUtf8(command.output);
  if (fs::is_directory(package)) throw Failure("cannot write " + Quoted(package) + ": it is a directory");
  if (!EqualsIgnoringAsciiCase(PathToUtf8(package.extension()), ".exe"))
    console.Warn(Quoted(package) +
                 " does not end in .exe: Windows starts it with a double click only under such a name");
  RefuseOutputAmongInputs(package, inputs, command.config);
  TemporaryFile temporary(TemporaryPathFor(package));
  const std::string to = Quoted(package);
  {
    // Created new: a file or link of that name planted in the folder is never written through.
    std::optional<NewFile> out;
    try {
      out.emplace(temporary.Path());
    } catch (const CreateFailure& e) {
      throw Failure("cannot write " + to + ": cannot create a file in its folder (" + e.Reason() + ")");
    }
    WritePackage(out->Stream(), to, stub, inputs, config, console);
    out->Close(to);
  }
  if (const std::string why = PutInPlace(temporary.Path(), package); !why.empty())
    throw Failure("cannot write " + to + ": " + why);
  temporary.Keep();
}

}  // namespace sfxpack
