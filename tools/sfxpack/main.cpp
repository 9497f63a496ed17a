// sfxpack: builds, lists, verifies and extracts self-extracting installer packages.
#include "Progress.h"
#include "Sfxpack.h"
#include "Text.h"

#include <iostream>

#ifdef _WIN32
#include "ConsoleText.h"

#include <windows.h>

// Windows hands the arguments over as UTF-16; everything inside works on UTF-8, and what goes to
// a console is written as UTF-16.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(sfxpack::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(argv[i]))));
  const sfxpack::ConsoleRedirect out(GetStdHandle(STD_OUTPUT_HANDLE), std::cout);
  const sfxpack::ConsoleRedirect err(GetStdHandle(STD_ERROR_HANDLE), std::cerr);
  return sfxpack::Run(args, {std::cout, std::cerr, sfxpack::StderrIsTerminal()});
}
#else
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return sfxpack::Run(args, {std::cout, std::cerr, sfxpack::StderrIsTerminal()});
}
#endif
