// Checks shared by the picture reader's tests (bitmap_checks.h).
#include "tests/support/bitmap_checks.h"

#include <gtest/gtest.h>

#include <span>

// Treats Pixel as the reference reading of a picture: one helper collects every pixel through it,
// and the other holds the bulk readers SampleRow and SampleRun to the same colours. The comparison
// uses fatal assertions, so it returns at the first mismatch while its caller runs on.
std::vector<TColor> PixelsOf(const TBitmap& picture) {
  std::vector<TColor> out;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) out.push_back(picture.Pixel(x, y));
  return out;
}

void ExpectSamplingMatchesPixel(const TBitmap& picture) {
  const int width = picture.Width();
  std::vector<std::int32_t> identity, scrambled;
  for (int x = 0; x < width; ++x) identity.push_back(x);
  // Right to left with each column doubled: width 3 gives 2, 2, 1, 1, 0, 0, an output longer than
  // the row.
  for (int x = width - 1; x >= 0; --x) {
    scrambled.push_back(x);
    scrambled.push_back(x);
  }
  for (const auto& columns : {identity, scrambled}) {
    // The extra last element stays outside the span, so a changed marker there reveals an overrun.
    std::vector<Pixel32> row(columns.size() + 1, 0xDEADBEEF);
    for (int y = 0; y < picture.Height(); ++y) {
      picture.SampleRow(y, columns, std::span<Pixel32>(row.data(), columns.size()));
      for (std::size_t k = 0; k < columns.size(); ++k)
        ASSERT_EQ(PixelToColor(row[k]), picture.Pixel(columns[k], y))
            << "column " << columns[k] << " row " << y;
      ASSERT_EQ(row.back(), 0xDEADBEEF) << "SampleRow wrote past its output";
    }
  }
  // Runs of consecutive columns: the whole row, all but the first column, the last one alone.
  for (int first : {0, 1, width - 1}) {
    // Width 1 gives starts 0, 1, 0, and the 1 is skipped; width 0 skips all three.
    if (first < 0 || first >= width) continue;
    const std::size_t count = static_cast<std::size_t>(width - first);
    std::vector<Pixel32> row(count + 1, 0xDEADBEEF);
    for (int y = 0; y < picture.Height(); ++y) {
      picture.SampleRun(y, first, std::span<Pixel32>(row.data(), count));
      for (std::size_t k = 0; k < count; ++k)
        ASSERT_EQ(PixelToColor(row[k]), picture.Pixel(first + static_cast<int>(k), y))
            << "run from " << first << ", column " << first + static_cast<int>(k) << " row " << y;
      ASSERT_EQ(row.back(), 0xDEADBEEF) << "SampleRun wrote past its output";
    }
  }
}
