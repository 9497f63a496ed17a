// linkprune MAP SCRIPT: writes the linker script that leaves out of the stub the code that
// nothing calls.
//
// The linker keeps every .eh_frame section, and each one refers to the code it describes, so
// garbage collection keeps every function that has unwind information: nearly all of them.
// The build therefore links the stub twice. The first link drops the unwind information, and
// its map lists the code that nothing else reaches. The second, real link discards that code
// and the unwind sections that belong to it (.eh_frame$<name> beside .text$<name>) through the
// script written here. Unwind entries of discarded code that share an object's .eh_frame are
// left with a zero start address, which the unwinder skips as it skips discarded link-once
// code.
//
// Kept in any case: the personality routine and the unwinder, which only the unwind
// information refers to, and every section that is not code (the linker collects those
// itself once the code that used them is gone). What the personality routine calls (the way
// to std::terminate) is kept by the first link itself, which takes the routine as a root.
#include "tools/linkprune/DeadCode.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: linkprune MAP SCRIPT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "linkprune: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string map{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto dead = linkprune::DeadCode(map);
  if (!dead) {
    std::cerr << "linkprune: " << argv[1] << " has no list of discarded input sections\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << linkprune::DiscardScript(*dead);
  if (!out.flush()) {
    std::cerr << "linkprune: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
