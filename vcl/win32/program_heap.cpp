// The program's memory, from a heap of its own that keeps its first pages committed.
//
// Every frame allocates its picture's bytes (about 450 KB for the bundled pictures) and frees
// them at the end of the frame. The process heap hands such a block's pages back to the system
// when it is freed, and faulting them in again at the next frame costs as much as reading the
// file. A private heap created with an initial commit keeps those pages: the allocation pattern
// stays exactly as written (one picture per frame, nothing kept), only its cost drops.
//
// Blocks asked for with an alignment (a picture's bytes start on a cache line) come from the same
// heap: the heap's own blocks are only 8-byte aligned, so such a block is taken that much larger,
// and the heap's address of it is kept just before the aligned start, for its release.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "vcl/win32/windows_api.h"

namespace {

// Room for a frame's picture and the canvas's scratch many times over.
constexpr SIZE_T kInitialCommit = SIZE_T{8} << 20;

HANDLE ProgramHeap() noexcept {
  static const HANDLE heap = [] {
    const HANDLE own = ::HeapCreate(0, kInitialCommit, 0);
    return own != nullptr ? own : ::GetProcessHeap();
  }();
  return heap;
}

void* Allocate(std::size_t size) noexcept { return ::HeapAlloc(ProgramHeap(), 0, size ? size : 1); }

void Free(void* block) noexcept {
  if (block != nullptr) ::HeapFree(ProgramHeap(), 0, block);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (size > static_cast<std::size_t>(-1) - align - sizeof(void*)) return nullptr;
  void* const block = Allocate(size + align + sizeof(void*));
  if (block == nullptr) return nullptr;
  const std::uintptr_t start =
      (reinterpret_cast<std::uintptr_t>(block) + sizeof(void*) + align - 1) & ~(align - 1);
  std::memcpy(reinterpret_cast<void*>(start - sizeof(void*)), &block, sizeof(void*));
  return reinterpret_cast<void*>(start);
}

void FreeAligned(void* start) noexcept {
  if (start == nullptr) return;
  void* block = nullptr;
  std::memcpy(&block, static_cast<char*>(start) - sizeof(void*), sizeof(void*));
  Free(block);
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  if (void* start = AllocateAligned(size, alignment)) return start;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void operator delete(void* start, std::align_val_t) noexcept { FreeAligned(start); }
void operator delete[](void* start, std::align_val_t) noexcept { FreeAligned(start); }
void operator delete(void* start, std::size_t, std::align_val_t) noexcept { FreeAligned(start); }
void operator delete[](void* start, std::size_t, std::align_val_t) noexcept { FreeAligned(start); }
void operator delete(void* start, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(start);
}
void operator delete[](void* start, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(start);
}
