// An apartment-threaded COM for the calling thread, for as long as the object lives.
#pragma once

#include <objbase.h>

namespace platform {

class TComApartment {
 public:
  TComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~TComApartment() {
    if (initialized_) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  bool initialized_;
};

}  // namespace platform
