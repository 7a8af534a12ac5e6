// Reading a BMP picture's headers, masks and colour table into its layout.
#pragma once

#include <optional>

#include "vcl/bmp/layout.h"
#include "vcl/files/picture_source.h"

// Reads the headers, masks and colour table of a BMP picture from `source`, one part after the
// other and not a byte past them, checks them and returns the picture's layout; the pixel data
// are the source's next bytes. A source that holds no byte at all gives no layout: an empty
// picture. Raises EReadError when the source ends before the colour table has been read,
// EInvalidGraphic for a form that is not accepted, EOSError (not enough memory) for a picture
// beyond kMaxDecodedBytes; nothing is allocated before these checks.
std::optional<BmpImage> ReadBmpLayout(PictureSource& source);
