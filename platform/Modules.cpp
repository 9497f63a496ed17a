/*
 * Runs the initialisers in list order, counting each one done, so Finalize undoes exactly those,
 * in reverse.
 */
#include "Modules.h"

namespace platform {

void TModuleList::Initialize() {
  for (; initialized_ < count_; ++initialized_)
    if (modules_[initialized_].initialize) modules_[initialized_].initialize();
}

void TModuleList::Finalize() noexcept {
  while (initialized_ > 0) {
    const TModule& module = modules_[--initialized_];
    if (module.finalize) module.finalize();
  }
}

}  // namespace platform
