// Expanding BI_RLE8 and BI_RLE4 pixel data into one index byte per pixel.
#pragma once

#include <cstdint>

#include "vcl/bmp/layout.h"
#include "vcl/files/file_bytes.h"
#include "vcl/files/picture_source.h"

// The run-length data read, at most, for one picture: a stream of commands that never ends the
// picture is cut there.
inline constexpr std::uint64_t kMaxRunLengthDataBytes = kMaxDecodedBytes;

// Reads the run-length pixel data of a run-length picture from `source`, in chunks, until the
// picture is complete, its end-of-picture command, the end of the source or
// kMaxRunLengthDataBytes; expands it into one byte per pixel, rows bottom-up, and rewrites `image`
// to describe that buffer (kIndexed8 rows). Pixels the data never writes (skipped by a delta or an
// early end of line, or past the end of the data) keep colour table entry 0; runs past a row's
// end are clipped.
FileBytes ExpandRunLengths(BmpImage& image, PictureSource& source);
