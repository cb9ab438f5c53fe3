#pragma once
// Intrusive reference counting: the count lives in the object, so a raw pointer handed across a library
// boundary can always be turned back into a counted reference.
#include <atomic>
#include <cstddef>
#include <utility>

#include "tovcore/Api.h"

namespace tovui {

class TOV_API RefCounted {
 public:
  void AddRef() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object with the last reference. Out of line, so the library that made the object frees it.
  void Release() const noexcept;
  int RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

  static int LiveCount();  // for tests: counted objects not yet deleted

  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

 protected:
  RefCounted();
  virtual ~RefCounted();

 private:
  mutable std::atomic<int> refs_{0};
};

// One counted reference to a RefCounted object (empty or holding).
template <class T>
class RefPtr {
 public:
  RefPtr() noexcept = default;
  RefPtr(std::nullptr_t) noexcept {}
  explicit RefPtr(T* object) noexcept : p_(object) {
    if (p_ != nullptr) p_->AddRef();
  }
  RefPtr(const RefPtr& other) noexcept : RefPtr(other.p_) {}
  RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& other) noexcept : RefPtr(other.get()) {}
  ~RefPtr() { reset(); }

  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  void reset() noexcept {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// The same object as a T, or empty when it is not one.
template <class T, class U>
RefPtr<T> DynamicRefCast(const RefPtr<U>& object) {
  return RefPtr<T>(dynamic_cast<T*>(object.get()));
}

}  // namespace tovui
