// How pixels are written into a block, depending on who reads it next.
//
// A shared image's lines were last read by the display server, on another processor. Written with
// ordinary stores, each line is first fetched back for ownership, which costs several times the
// conversion itself; streaming stores write whole lines without reading them. For memory the
// program itself reads or writes again soon, ordinary stores are the fast ones.
#pragma once

#include <span>

#include "vcl/types.h"

enum class PixelStore {
  kCached,     // ordinary stores: the program's own memory
  kStreaming,  // streaming stores where the processor has them: memory another processor reads
};

// Writes `from` to `to`, from.size() pixels, the given way. The pixels are the same either way.
void StorePixels(std::span<const Pixel32> from, Pixel32* to, PixelStore store);

// Makes every streaming store issued so far visible to other processors: called once a block is
// written, before it is handed to whoever reads it.
void FinishStreamingStores();
