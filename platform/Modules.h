// Module start-up and shut-down from one explicit ordered list: no reliance on the order in
// which the C++ run time initialises objects of different files.
#pragma once

#include <cstddef>

namespace platform {

struct TModule {
  const char* name;
  void (*initialize)();  // may be null
  void (*finalize)();    // may be null
};

// Initialises the modules in order on construction and finalises the initialised ones in reverse
// order on destruction, or at once when a module's initialisation fails (the error then goes on).
class TModuleList {
 public:
  template <std::size_t N>
  explicit TModuleList(const TModule (&modules)[N]) : modules_(modules), count_(N) {
    try {
      Initialize();
    } catch (...) {
      Finalize();
      throw;
    }
  }
  ~TModuleList() { Finalize(); }
  TModuleList(const TModuleList&) = delete;
  TModuleList& operator=(const TModuleList&) = delete;

 private:
  void Initialize();
  void Finalize() noexcept;

  const TModule* modules_;
  std::size_t count_;
  std::size_t initialized_ = 0;
};

}  // namespace platform
