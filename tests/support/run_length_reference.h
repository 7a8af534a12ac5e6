// A run-length picture expanded whole, the plain way: every pixel's colour-table index in one
// buffer of width by height. The reader never expands a picture; its tests compare what it samples
// with this.
#pragma once

#include <cstdint>
#include <vector>

// The indices that BI_RLE8 (`bits` 8) or BI_RLE4 (`bits` 4) data `data` writes into a picture of
// `width` by `height`, rows from the top: 0 where the commands write nothing, runs clipped at a
// row's end, the data ending at its end-of-picture command, the last complete row or its last
// byte.
std::vector<std::uint8_t> ExpandRunLengthsWhole(int bits, int width, int height,
                                                const std::vector<std::uint8_t>& data);
