// Built for i686 through the product's pruned link and run under 32-bit Wine by a win32. test:
// an exception that leaves a noexcept function ends in the terminate handler set here (exit code
// 42; the default handler's abort would give 3). The routine that takes the program there is
// reached only through unwind information, which the first of the two links leaves out; the
// second link must not have cut away what it calls.
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void OnTerminate() { std::_Exit(42); }

__attribute__((noinline)) void Thrower(int x) {
  if (x != 0) throw x;
}

__attribute__((noinline)) void MustNotThrow(int x) noexcept { Thrower(x); }

}  // namespace

int main(int argc, char**) {
  std::set_terminate(OnTerminate);
  try {
    MustNotThrow(argc);
  } catch (...) {
    return 5;  // a catch outside a noexcept function must never see the exception
  }
  return 0;
}
