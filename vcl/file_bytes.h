// A picture file's bytes, in a buffer that is not zeroed before the file is read into it.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator whose default construction leaves bytes as they are: a buffer the file is read
// into at once needs no zeroing first, which would be one more pass over every frame's bytes.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  using value_type = T;
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// A picture file's bytes.
using FileBytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;
