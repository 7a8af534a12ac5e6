// How much of a picture's source the reader takes: the headers, then exactly the pixel data they
// describe, whatever follows them, on every platform; memory it cannot have is the program's own
// refusal. And pixel data that stops short: the rows present show, the rest is black.
#include "vcl/bmp/read_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/temp_dir.h"
#include "vcl/bitmap.h"
#include "vcl/bmp/file_headers.h"
#include "vcl/bmp/read_layout.h"
#include "vcl/bmp/run_length_commands.h"
#include "vcl/bmp/run_lengths.h"
#include "vcl/exception.h"
#include "vcl/files/picture_file.h"

namespace {

// ---- Pixel data that stops short ----

TEST(BitmapTruncation, RowsThatArePresentShowTheRestIsBlack) {
  constexpr int kWidth = 3, kHeight = 4;
  std::vector<TColor> pixels;
  for (int i = 0; i < kWidth * kHeight; ++i)
    pixels.push_back(RGB(10, static_cast<std::uint8_t>(20 * i + 5), 30));
  constexpr std::size_t kHeaders = 14 + 40;
  constexpr std::size_t kStride = 12;  // 9 bytes of pixels, 3 of padding

  struct Case {
    const char* what;
    bool top_down;
    std::size_t data_bytes;
    int whole_rows;      // stored rows that show
    int pixels_of_next;  // pixels of the next stored row that show
  };
  const Case cases[] = {
      {"no pixel data", false, 0, 0, 0},
      {"one row and a half, bottom-up", false, kStride + 7, 1, 2},
      {"one row and a half, top-down", true, kStride + 7, 1, 2},
      {"last row without its padding", false, 3 * kStride + 9, 4, 0},
      {"one byte short of the last row", true, 3 * kStride + 8, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f;
    f.width = kWidth;
    f.height = c.top_down ? -kHeight : kHeight;
    for (TColor p : pixels) f.pixels.push_back(ColorToPixel(p));
    f.truncate_to = kHeaders + c.data_bytes;
    const TBitmap picture = Loaded(WriteBmp(f));
    ASSERT_EQ(picture.Height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const int stored = c.top_down ? y : kHeight - 1 - y;
      for (int x = 0; x < kWidth; ++x) {
        const bool shows =
            stored < c.whole_rows || (stored == c.whole_rows && x < c.pixels_of_next);
        EXPECT_EQ(picture.Pixel(x, y), shows ? pixels[y * kWidth + x] : clBlack) << x << "," << y;
      }
    }
    ExpectSamplingMatchesPixel(picture);
  }
}

TEST(BitmapTruncation, IndexedRowsMissingAreBlackNotEntryZero) {
  BmpFixture f;
  f.bits_per_pixel = 1;
  f.palette = {RGB(1, 2, 3), RGB(4, 5, 6)};
  f.width = 9;  // two bytes of pixels per row
  f.height = -2;
  f.pixels = std::vector<std::uint32_t>(18, 0);
  f.truncate_to = 14 + 40 + 8 + 4 + 1;  // row 0 whole, row 1 with its first 8 pixels
  const TBitmap picture = Loaded(WriteBmp(f));
  EXPECT_EQ(picture.Pixel(8, 0), RGB(1, 2, 3));
  EXPECT_EQ(picture.Pixel(7, 1), RGB(1, 2, 3));
  EXPECT_EQ(picture.Pixel(8, 1), clBlack);
  ExpectSamplingMatchesPixel(picture);
}

// ---- How much of the source is read ----

constexpr std::uint64_t kGigabytes = std::uint64_t{4} << 30;

// A source of `size` bytes, `head` then `tail` over and over (zeros unless given), and bytes
// placed at chosen offsets over them, made as they are read: gigabytes cost a copy. Counts the
// bytes handed out.
class GeneratedSource final : public PictureSource {
 public:
  GeneratedSource(std::vector<std::uint8_t> head, std::uint64_t size,
                  std::vector<std::uint8_t> tail = {0})
      : head_(std::move(head)), size_(std::max<std::uint64_t>(size, head_.size())) {
    // The tail repeated to some kilobytes, so that it is copied in long stretches.
    while (tail_.size() < kTailCopyBytes) tail_.insert(tail_.end(), tail.begin(), tail.end());
  }
  // Puts `bytes` at offset `at` of the source, over whatever else is there.
  void Place(std::uint64_t at, std::vector<std::uint8_t> bytes) {
    placed_.emplace_back(at, std::move(bytes));
  }
  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), size_ - read_));
    for (std::size_t k = 0; k < n;) {
      const std::uint64_t at = read_ + k;
      if (at < head_.size()) {
        into[k++] = head_[static_cast<std::size_t>(at)];
        continue;
      }
      const std::size_t phase = static_cast<std::size_t>((at - head_.size()) % tail_.size());
      const std::size_t take = std::min(n - k, tail_.size() - phase);
      std::copy_n(tail_.begin() + static_cast<std::ptrdiff_t>(phase), take, into.begin() + k);
      k += take;
    }
    for (const auto& [at, bytes] : placed_) {
      for (std::size_t b = 0; b < bytes.size(); ++b) {
        if (at + b >= read_ && at + b < read_ + n) into[at + b - read_] = bytes[b];
      }
    }
    read_ += n;
    return n;
  }
  std::uint64_t BytesRead() const { return read_; }

 private:
  static constexpr std::size_t kTailCopyBytes = 4096;
  std::vector<std::uint8_t> head_;
  std::vector<std::uint8_t> tail_;
  std::uint64_t size_;
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> placed_;
  std::uint64_t read_ = 0;
};

// Reads a picture as TBitmap does, from `source`.
struct ReadPicture {
  std::optional<BmpImage> image;
  FileBytes pixels;
  RunLengthCommands runs;  // a run-length picture's, instead of `pixels`
};
ReadPicture ReadFrom(PictureSource& source) {
  ReadPicture out;
  out.image = ReadBmpLayout(source);
  if (!out.image) return out;
  if (out.image->encoding == BmpEncoding::kRows)
    out.pixels = ReadBmpPixels(*out.image, source);
  else
    out.runs = ReadRunLengths(*out.image, source);
  return out;
}

BmpFixture Fixture(std::uint32_t header_size, std::uint16_t bits, int width, int height) {
  BmpFixture f;
  f.header_size = header_size;
  f.bits_per_pixel = bits;
  f.width = width;
  f.height = height;
  if (bits <= 8) f.palette.assign(std::size_t{1} << bits, RGB(10, 20, 30));
  f.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(std::abs(height)), 1);
  return f;
}

struct ExactCase {
  const char* what;
  BmpFixture fixture;
};

TEST(BitmapReads, TheHeadersThenExactlyThePixelRowsAndNothingPast) {
  BmpFixture masked = Fixture(40, 16, 3, 2);
  masked.compression = kBiBitfields;
  masked.masks = {0xF800, 0x07E0, 0x001F};
  masked.write_masks = true;
  BmpFixture v5 = Fixture(124, 32, 5, -3);
  v5.compression = kBiBitfields;
  v5.masks = {0xFF0000, 0xFF00, 0xFF};
  const ExactCase cases[] = {
      {"24 bits, info header, padded rows", Fixture(40, 24, 3, 2)},
      {"8 bits, a full colour table", Fixture(40, 8, 5, 3)},
      {"4 bits, core header, three-byte entries", Fixture(12, 4, 7, 2)},
      {"1 bit, top-down", Fixture(40, 1, 9, -4)},
      {"16 bits, masks after the info header", masked},
      {"32 bits, V5 header with its masks", v5},
      {"rows larger than the first part read", Fixture(40, 32, 1100, 1000)},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A short file claiming that large picture shows the rows it holds.
    if (c.fixture.width > 1000) {
      std::vector<std::uint8_t> short_file = WriteBmp(c.fixture);
      short_file.resize(short_file.size() / 2);
      TBitmap half;
      half.LoadFromMemory(short_file);
      EXPECT_EQ(half.Pixel(0, 999), RGB(0, 0, 1));
      EXPECT_EQ(half.Pixel(0, 0), clBlack);
    }
    const std::vector<std::uint8_t> picture = WriteBmp(c.fixture);
    // Behind the picture, gigabytes that must never be read.
    GeneratedSource source(picture, kGigabytes);
    const ReadPicture read = ReadFrom(source);
    ASSERT_TRUE(read.image.has_value());
    EXPECT_EQ(source.BytesRead(), picture.size());
    // The rows are the picture's last bytes, whole.
    EXPECT_EQ(read.pixels.size(),
              read.image->stride * static_cast<std::size_t>(read.image->height));
    EXPECT_TRUE(std::equal(read.pixels.begin(), read.pixels.end(),
                           picture.end() - static_cast<std::ptrdiff_t>(read.pixels.size())));
  }
}

TEST(BitmapReads, AFileRefusedByItsFirstBytesIsReadNoFurther) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> head;
    std::string message;
  };
  BmpFixture huge = Fixture(40, 32, 1, 1);
  huge.width = 60000;
  huge.height = 60000;
  huge.pixels.clear();
  std::vector<std::uint8_t> huge_header = WriteBmp(huge);
  BmpFixture bad_size = Fixture(40, 24, 1, 1);
  bad_size.header_size = 41;
  const Case cases[] = {
      {"no signature", {'X', 'X'}, "Image bitmap incorrecte"},
      {"an unknown header size", WriteBmp(bad_size), "Image bitmap incorrecte"},
      {"a picture beyond the limit", huge_header,
       "Erreur Win32.  Code : 8.\nEspace insuffisant pour traiter cette commande."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratedSource source(c.head, kGigabytes);
    try {
      ReadFrom(source);
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The file header and the header size first; a header only when they allow it.
    EXPECT_LE(source.BytesRead(), BmpFileHeader::kSize + BmpV5Header::kSize);
  }
}

TEST(BitmapReads, RunLengthDataIsReadUntilThePictureEnds) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  };
  const Case cases[] = {
      // Zeros are end-of-line commands: the second one completes a two-row picture.
      {"the rows complete", {0x02, 0x01, 0x00, 0x00, 0x02, 0x03}},
      {"an end-of-picture command", {0x02, 0x01, 0x00, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpFixture f = Fixture(40, 8, 2, 2);
    f.compression = kBiRle8;
    f.raw_pixel_data = c.data;
    GeneratedSource source(WriteBmp(f), kGigabytes);
    const ReadPicture read = ReadFrom(source);
    ASSERT_TRUE(read.image.has_value());
    EXPECT_LE(source.BytesRead(), WriteBmp(f).size() + kRunLengthReadBytes);
  }
  // Commands that never end the picture (deltas of nothing) stop at the reader's limit, not at
  // the source's end.
  BmpFixture endless = Fixture(40, 8, 2, 2);
  endless.compression = kBiRle8;
  endless.raw_pixel_data = std::vector<std::uint8_t>{};
  const std::vector<std::uint8_t> head = WriteBmp(endless);
  GeneratedSource source(head, kGigabytes, {0x00, 0x02, 0x00, 0x00});
  ReadFrom(source);
  EXPECT_EQ(source.BytesRead(), head.size() + kMaxRunLengthDataBytes);
}

// The run-length data is cut at kMaxRunLengthDataBytes exactly: the commands before the cut are
// decoded, one across it only for its bytes before it. A picture of 3 by 2 whose bottom row is
// written first, then absolute runs past that row's end, left out, to the cut, and across it an
// end of line and an absolute run of three for the top row.
TEST(BitmapReads, RunLengthDataIsCutAtTheMostTheReaderTakes) {
  struct Case {
    const char* what;
    std::uint64_t run_before_cut;  // where the top row's absolute run starts, before the cut
    std::array<std::uint8_t, 3> top_row;
  };
  const Case cases[] = {
      {"the run wholly before the cut", 6, {5, 6, 7}},
      {"the run's last index past the cut", 4, {5, 6, 0}},
      {"only the run's command before the cut", 2, {0, 0, 0}},
  };
  std::vector<std::uint8_t> filler = {run_length::kEscape, 255};
  filler.resize(run_length::AbsoluteCommandBytes(255, false), 0x11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t end_of_line = kMaxRunLengthDataBytes - c.run_before_cut - 2;
    // The bottom row, then one-pixel runs past its end so that the filler reaches the end of line
    // in whole commands.
    std::vector<std::uint8_t> data = {3, 4};
    while ((end_of_line - data.size()) % filler.size() != 0) data.insert(data.end(), {1, 9});
    const std::vector<std::uint8_t> head = WriteBmp(RunLengthFixture(8, 3, 2, data));
    const std::uint64_t data_start = head.size() - data.size();
    GeneratedSource source(head, kGigabytes, filler);
    source.Place(data_start + end_of_line,
                 {run_length::kEscape, run_length::kEndOfLine, run_length::kEscape, 3, 5, 6, 7, 0});
    const ReadPicture read = ReadFrom(source);
    ASSERT_TRUE(read.image.has_value());
    EXPECT_EQ(source.BytesRead(), data_start + kMaxRunLengthDataBytes);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(RunLengthPixel(*read.image, read.runs, x, 1), read.image->palette[4]) << x;
      EXPECT_EQ(RunLengthPixel(*read.image, read.runs, x, 0), read.image->palette[c.top_row[x]])
          << x;
    }
  }
}

// The same from files on disk: a sparse file of gigabytes whose picture takes a few bytes.
class BitmapLargeFiles : public ::testing::Test {
 protected:
  void MakeSparse(const std::string& name, const std::vector<std::uint8_t>& head) {
    WriteFile(name, head);
#ifdef __EMSCRIPTEN__
    // The web tree's file system resizes by a 32-bit length: the file grows by its last byte
    // instead, a zero as the resize leaves.
    std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(kGigabytes - 1));
    file.put('\0');
    file.close();
#else
    std::filesystem::resize_file(name, kGigabytes);
#endif
    ASSERT_EQ(std::filesystem::file_size(name), kGigabytes);
  }
  ScopedTempDir dir_;
};

TEST_F(BitmapLargeFiles, OnlyThePictureIsReadFromTheFile) {
  MakeSparse("quenla1f.bmp", {'X', 'X'});
  TBitmap picture;
  EXPECT_THROW(picture.LoadFromFile("quenla1f.bmp"), EInvalidGraphic);

  const std::vector<std::uint8_t> one_pixel = MakeSolidBmp24(1, 1, RGB(200, 40, 40));
  MakeSparse("quenla2f.bmp", one_pixel);
  picture.LoadFromFile("quenla2f.bmp");
  EXPECT_EQ(picture.Pixel(0, 0), RGB(200, 40, 40));
  const std::string name = "quenla2f.bmp";
  PictureFile file(name);
  struct Counting final : PictureSource {
    explicit Counting(PictureSource& inner) : inner_(inner) {}
    std::size_t Read(std::span<std::uint8_t> into) override {
      const std::size_t got = inner_.Read(into);
      read += got;
      return got;
    }
    PictureSource& inner_;
    std::uint64_t read = 0;
  } counting(file);
  ReadFrom(counting);
  EXPECT_EQ(counting.read, one_pixel.size());
}

}  // namespace
