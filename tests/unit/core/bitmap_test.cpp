// A picture as a whole: loaded from files and from memory, moved as a value, and robust against
// damaged files (random run-length data, damaged headers).
#include "vcl/bitmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/bitmap_checks.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/bmp_writer.h"
#include "vcl/exception.h"

namespace {

// ---- Loading from files ----

class BitmapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quenla_bitmap_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(BitmapFiles, NamesThatCannotBeReadAsAFileAreOpenErrors) {
  const std::string missing = PathOf("quenla1f.bmp");
  const std::string folder = PathOf("folder.bmp");
  const std::string fifo = PathOf("fifo.bmp");
  std::filesystem::create_directory(folder);
  std::vector<std::string> names = {missing, folder, std::string("quenla_no_such.bmp")};
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)  // Windows's and the web's hold no FIFOs
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  names.push_back(fifo);
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TBitmap picture;
    picture.LoadFromMemory(MakeSolidBmp24(2, 2, clWhite));
    try {
      picture.LoadFromFile(name);  // a FIFO with no writer must not block here
      ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + name);
    }
    EXPECT_TRUE(picture.Empty());
  }
}

TEST_F(BitmapFiles, ZeroLengthFileAndEmptyMemoryAreEmptyPictures) {
  const std::string empty = PathOf("empty.bmp");
  WriteFile(empty, {});
  TBitmap picture;
  picture.LoadFromMemory(MakeSolidBmp24(2, 2, clWhite));
  picture.LoadFromFile(empty);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.BitsPerPixel(), 0);
  picture.LoadFromMemory(MakeSolidBmp24(2, 2, clWhite));
  picture.LoadFromMemory({});
  EXPECT_TRUE(picture.Empty());
}

TEST_F(BitmapFiles, FileLoadsLikeTheSameBytesInMemory) {
  BmpFixture f = ValidIndexed();
  f.header_size = kV4;
  const std::string name = PathOf("quenla2f.bmp");
  WriteFile(name, WriteBmp(f));
  TBitmap from_file;
  from_file.LoadFromFile(name);
  EXPECT_EQ(PixelsOf(from_file), PixelsOf(Loaded(WriteBmp(f))));
  EXPECT_EQ(from_file.Width(), 2);
}

TEST(BitmapValue, MovedPictureKeepsItsPixels) {
  TBitmap first = Loaded(MakeSolidBmp24(3, 2, RGB(1, 2, 3)));
  TBitmap second(std::move(first));
  EXPECT_EQ(second.Pixel(2, 1), RGB(1, 2, 3));
  TBitmap third;
  third = std::move(second);
  EXPECT_EQ(third.Width(), 3);
  EXPECT_EQ(third.Pixel(0, 0), RGB(1, 2, 3));
}

// ---- Damaged files ----

// Random run-length data over a fixed header: every stream loads, and nothing is read or written
// out of bounds (the sanitized build checks the latter).
TEST(BitmapRobustness, RandomRunLengthDataAlwaysLoads) {
  std::mt19937 random(20261218);
  for (std::uint16_t bits : {4, 8}) {
    for (int round = 0; round < 300; ++round) {
      std::vector<std::uint8_t> data(random() % 96);
      for (auto& byte : data) {
        // Favour small values, so that escapes and short runs come often.
        const std::uint32_t r = random();
        byte = static_cast<std::uint8_t>((r & 1) ? r >> 8 : (r >> 8) % 4);
      }
      TBitmap picture;
      ASSERT_NO_THROW(picture.LoadFromMemory(WriteBmp(RunLengthFixture(bits, 7, 5, data))));
      ExpectSamplingMatchesPixel(picture);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// Damaged headers: every load either succeeds or raises one of the reader's own errors, and a
// loaded picture decodes consistently.
TEST(BitmapRobustness, DamagedHeadersFailCleanly) {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint32_t header : {12u, 40u, 108u, 124u}) {
    for (std::uint16_t bits : {1, 8, 16, 32}) {
      BmpFixture f;
      f.header_size = header;
      f.bits_per_pixel = bits;
      f.width = 3;
      f.height = 2;
      if (bits <= 8) f.palette = RampPalette(1 << bits);
      f.pixels = {1, 0, 1, 0, 1, 1};
      seeds.push_back(WriteBmp(f));
    }
  }
  seeds.push_back(WriteBmp(RunLengthFixture(8, 4, 3, {0x03, 0x05, 0x00, 0x00, 0x00, 0x01})));

  std::mt19937 random(5);
  constexpr std::size_t kDamagedBytes = 14 + 124 + 16;  // headers, masks, start of the table
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes = seeds[random() % seeds.size()];
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < changes; ++k) {
      const std::size_t at = random() % std::min(bytes.size(), kDamagedBytes);
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    TBitmap picture;
    try {
      picture.LoadFromMemory(bytes);
    } catch (const Exception&) {
      ASSERT_TRUE(picture.Empty());
      continue;
    }
    // A header may claim a large picture of no data: check its corners only.
    if (std::int64_t{picture.Width()} * picture.Height() <= 4096) {
      ExpectSamplingMatchesPixel(picture);
      if (testing::Test::HasFatalFailure()) return;
    } else if (!picture.Empty()) {
      const std::int32_t last = picture.Width() - 1;
      std::vector<std::int32_t> columns = {0, last};
      std::vector<Pixel32> row(2);
      for (int y : {0, picture.Height() - 1}) {
        picture.SampleRow(y, columns, row);
        EXPECT_EQ(PixelToColor(row[0]), picture.Pixel(0, y));
        EXPECT_EQ(PixelToColor(row[1]), picture.Pixel(last, y));
      }
    }
  }
}

}  // namespace
