// An exception that nothing catches ends the stub at once. The C++ library's default handler
// would first print the exception's type name, demangled, on a console the stub does not have;
// its demangler and the C library's printf machinery behind it are about 80 KB of every package.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
