// Method references: an object and one of its member functions, called like a function and
// compared by both, so that a handler that was added can be found again and removed.
#pragma once

namespace platform {

template <class Signature>
class TMethod;

template <class R, class... Args>
class TMethod<R(Args...)> {
 public:
  TMethod() = default;

  template <auto Method, class T>
  static TMethod Of(T* object) {
    return TMethod(object, &Invoke<Method, T>);
  }

  explicit operator bool() const { return code_ != nullptr; }
  R operator()(Args... args) const { return code_(data_, args...); }
  bool operator==(const TMethod&) const = default;

 private:
  using Code = R (*)(void*, Args...);
  TMethod(void* data, Code code) : data_(data), code_(code) {}

  // One address per method: two references to the same method of the same object compare equal.
  template <auto Method, class T>
  static R Invoke(void* self, Args... args) {
    return (static_cast<T*>(self)->*Method)(args...);
  }

  void* data_ = nullptr;
  Code code_ = nullptr;
};

}  // namespace platform
