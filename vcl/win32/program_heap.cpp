// The program's memory, from a heap of its own that keeps its first pages committed.
//
// Every frame allocates its picture's bytes (about 450 KB for the bundled pictures) and frees
// them at the end of the frame. The process heap hands such a block's pages back to the system
// when it is freed, and faulting them in again at the next frame costs as much as reading the
// file. A private heap created with an initial commit keeps those pages: the allocation pattern
// stays exactly as written (one picture per frame, nothing kept), only its cost drops.
#include <cstddef>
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
