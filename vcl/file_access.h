// Reading a picture file whole. One implementation per platform (vcl/posix, vcl/win32).
#pragma once

#include <string>

#include "vcl/file_bytes.h"

// Opens `name` read-only (others may read it meanwhile, not write it), reads it whole and closes
// it in every case. A name that cannot be opened, or that is not a regular file, raises
// EFOpenError with the name as given; the call never blocks on a FIFO or a device.
FileBytes ReadPictureFile(const std::string& name);
