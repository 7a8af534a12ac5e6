/*
 * Copies pixels with streaming stores when the caller asks for them and the processor has SSE2,
 * and with memcpy otherwise. Streaming stores are weakly ordered, so FinishStreamingStores has to
 * run after a block's last StorePixels and before another processor is told to read it.
 */
#include "vcl/pixel_store.h"

#include <cstdint>
#include <cstring>

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <emmintrin.h>
#define QUENLA_HAVE_STREAMING_STORES 1
#endif

namespace {

#ifdef QUENLA_HAVE_STREAMING_STORES
constexpr std::uintptr_t kStreamAlignment = 16;
constexpr std::size_t kPixelsPerStream = 4;

// Ordinary stores up to the first 16-byte boundary (a streaming store needs it), four pixels per
// streaming store from there, ordinary stores for the last few.
__attribute__((target("sse2"))) void StreamSse2(const Pixel32* from, std::size_t count,
                                                Pixel32* to) {
  std::size_t k = 0;
  // With `to` 8 bytes past a boundary and 11 pixels, 2 are stored singly, 8 in two streaming
  // stores and 1 at the end. Only `to` gets aligned, hence the unaligned load from `from`.
  for (; k < count && reinterpret_cast<std::uintptr_t>(to + k) % kStreamAlignment != 0; ++k)
    to[k] = from[k];
  for (; k + kPixelsPerStream <= count; k += kPixelsPerStream)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
  for (; k < count; ++k) to[k] = from[k];
}

__attribute__((target("sse2"))) void FenceSse2() { _mm_sfence(); }

bool CpuHasSse2() {
  static const bool has = __builtin_cpu_supports("sse2");
  return has;
}
#endif

}  // namespace

void StorePixels(std::span<const Pixel32> from, Pixel32* to, PixelStore store) {
#ifdef QUENLA_HAVE_STREAMING_STORES
  if (store == PixelStore::kStreaming && CpuHasSse2())
    return StreamSse2(from.data(), from.size(), to);
#else
  (void)store;
#endif
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!from.empty()) std::memcpy(to, from.data(), from.size_bytes());
}

void FinishStreamingStores() {
#ifdef QUENLA_HAVE_STREAMING_STORES
  if (CpuHasSse2()) FenceSse2();
#endif
}
