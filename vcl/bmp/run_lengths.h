// BI_RLE8 and BI_RLE4 pixel data: read once, sampled straight from its commands.
//
// A run-length picture's cost follows its file's bytes, not the size its header claims: the
// commands are read in one pass that keeps those that write or move and notes where the cursor
// stands every few commands; a sampled pixel is found from the nearest such point before it,
// decoding at most a few commands. Nothing of the picture's declared size is ever allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vcl/bmp/layout.h"
#include "vcl/files/file_bytes.h"
#include "vcl/files/picture_source.h"
#include "vcl/pixel_store.h"
#include "vcl/types.h"

// The run-length data read, at most, for one picture: a stream of commands that never ends the
// picture is cut there.
inline constexpr std::uint64_t kMaxRunLengthDataBytes = kMaxDecodedBytes;
// The data is read this much at a time: a picture's data comes in a few reads, and the reading
// stops at most this far past the picture's end.
inline constexpr std::size_t kRunLengthReadBytes = std::size_t{64} << 10;

// Where the cursor stands before command `offset` of the kept commands: `row` counts stored rows
// (from the bottom), `x` is at most the picture's width.
struct RunCheckpoint {
  std::uint32_t offset = 0;
  std::uint32_t row = 0;
  std::uint32_t x = 0;
};

// A run-length picture's commands as the reader keeps them: in file order, without those that
// change nothing (runs wholly past a row's end, moves that go nowhere) and without what follows
// the end of the picture. Decoded as the file's own commands are, they write the same pixels.
// The checkpoints say where the cursor stands before every few of them.
struct RunLengthCommands {
  FileBytes commands;
  std::vector<RunCheckpoint> checkpoints;  // the first at offset 0, then every few commands
};

// Reads the run-length pixel data of a run-length picture from `source`, in chunks, until the
// picture is complete, its end-of-picture command, the end of the source or
// kMaxRunLengthDataBytes. Pixels the data never writes (skipped by a delta or an early end of
// line, or past the end of the data) keep colour table entry 0; runs past a row's end are
// clipped.
RunLengthCommands ReadRunLengths(const BmpImage& image, PictureSource& source);

// Pixels of a run-length picture, as BmpPixel, BmpSampleRow and BmpSampleRun decode them from
// rows (vcl/bmp/sample_pixels.h); `row` counts from the top.
Pixel32 RunLengthPixel(const BmpImage& image, const RunLengthCommands& runs, int x, int row);
void RunLengthSampleRow(const BmpImage& image, const RunLengthCommands& runs, int row,
                        std::span<const std::int32_t> columns, std::span<Pixel32> out,
                        PixelStore store = PixelStore::kCached);
void RunLengthSampleRun(const BmpImage& image, const RunLengthCommands& runs, int row,
                        std::int32_t first_column, std::span<Pixel32> out,
                        PixelStore store = PixelStore::kCached);
