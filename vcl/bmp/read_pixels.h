// Reading a BMP picture's pixel data, after its headers.
#pragma once

#include "vcl/bmp/layout.h"
#include "vcl/files/file_bytes.h"
#include "vcl/files/picture_source.h"

// Reads the rows that `image` describes from `source`, and no more: stride by height bytes of
// rows, or fewer when the source ends first (the rows it stops in show black from there). At most
// kMaxDecodedBytes are held. (Run-length data is read by ReadRunLengths.)
FileBytes ReadBmpPixels(const BmpImage& image, PictureSource& source);
