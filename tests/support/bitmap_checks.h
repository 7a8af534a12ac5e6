// Checks shared by the picture reader's tests.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/bitmap.h"

// The picture's pixels, rows from the top, through Pixel().
std::vector<TColor> PixelsOf(const TBitmap& picture);

// Fails the current test unless SampleRow gives what Pixel gives, on every row, for an identity
// column map and for one that repeats and reverses columns, and SampleRun does for runs of
// consecutive columns.
void ExpectSamplingMatchesPixel(const TBitmap& picture);
