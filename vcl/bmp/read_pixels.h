// Reading a BMP picture's pixel data, after its headers.
#pragma once

#include "vcl/bmp/layout.h"
#include "vcl/files/file_bytes.h"
#include "vcl/files/picture_source.h"

// Reads the pixel data that `image` describes from `source`, and no more: stride by height bytes
// of rows, or fewer when the source ends first (the rows it stops in show black from there).
// Run-length data is expanded on the way (ExpandRunLengths). At most kMaxDecodedBytes are held.
FileBytes ReadBmpPixels(BmpImage& image, PictureSource& source);
