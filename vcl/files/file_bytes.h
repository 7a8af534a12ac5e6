// A picture file's bytes, in a buffer that is not zeroed before the file is read into it and that
// starts on a cache line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Where a picture's bytes start: on a cache line, so that the system's copy from the file and the
// conversion of the rows both run over whole lines. A destination at an arbitrary offset makes
// the read of every frame's rows dearer (one to two microseconds a frame under Wine).
inline constexpr std::align_val_t kFileBytesAlignment{64};

// An allocator whose default construction leaves bytes as they are: a buffer the file is read
// into at once needs no zeroing first, which would be one more pass over every frame's bytes.
// Its blocks are aligned to kFileBytesAlignment.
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
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(::operator new(n * sizeof(T), kFileBytesAlignment));
  }
  void deallocate(T* block, std::size_t) noexcept { ::operator delete(block, kFileBytesAlignment); }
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
