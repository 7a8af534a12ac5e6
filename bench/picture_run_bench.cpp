// Whole runs, as a click plays them (every frame loads its picture from its file, stretches it
// onto the window and counts), on the off-screen window: the bundled pictures against hostile
// picture files of at most 1 MB that claim huge sizes. A run's cost must follow the file's bytes
// and the rectangle drawn, not the size a header claims: each run at most twice the bundled one.
//
//   quenla_bench_picture_runs [ROUNDS [PACING_STEPS [CASE...]]]
//
// The cases take turns, round after round, the order rotated each round; each prints the median
// of its rounds with their range, and its ratio to the bundled run (median, lowest and highest of
// the rounds' ratios). PACING_STEPS 0 leaves the count out: the frames' own work alone, the
// stricter ratio. CASE names run only those cases (the bundled run always runs).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animation/leaf_path.h"
#include "animation/leaf_run.h"
#include "bench/round_stats.h"
#include "tests/support/bmp_fixtures.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/designed_window.h"
#include "vcl/bmp/run_length_commands.h"
#include "vcl/offscreen/offscreen_window.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
// The largest picture the reader accepts, in pixels (a 32-bit image of 256 MiB).
constexpr std::int32_t kLargestPixels = std::int32_t{1} << 26;
constexpr std::int32_t kSquareSide = 8192;  // 8192 by 8192: the largest square accepted

using run_length::kDelta;
using run_length::kEndOfLine;
using run_length::kEndOfPicture;
using run_length::kEscape;

std::vector<TColor> Palette(int entries) {
  std::vector<TColor> palette;
  for (int i = 0; i < entries; ++i)
    palette.push_back(RGB(static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
                          static_cast<std::uint8_t>(i * 11)));
  return palette;
}

// The headers' bytes before the pixel data.
std::size_t HeaderBytes(int palette_entries) {
  return BmpFileHeader::kSize + BmpInfoHeader::kSize +
         kInfoTableEntrySize * static_cast<std::size_t>(palette_entries);
}

std::vector<std::uint8_t> RunLengthFile(std::uint16_t bits, std::int32_t width, std::int32_t height,
                                        std::vector<std::uint8_t> data) {
  BmpFixture f = RunLengthFixture(bits, width, height, std::move(data));
  f.palette = Palette(1 << bits);
  return WriteBmp(f);
}

// Commands from `pattern`, repeated until the file would pass 1 MB, then end of picture.
std::vector<std::uint8_t> FillToLimit(const std::vector<std::uint8_t>& pattern, int entries) {
  std::vector<std::uint8_t> data;
  const std::size_t room = kMaxFileBytes - HeaderBytes(entries) - 2;
  while (data.size() + pattern.size() <= room)
    data.insert(data.end(), pattern.begin(), pattern.end());
  data.insert(data.end(), {kEscape, kEndOfPicture});
  return data;
}

// Rows as they are, cut at 1 MB: the rest of the picture is missing.
std::vector<std::uint8_t> CutRows(std::uint16_t bits, std::int32_t width, std::int32_t height) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.bits_per_pixel = bits;
  const int entries = bits <= 8 ? 1 << bits : 0;
  f.palette = Palette(entries);
  std::vector<std::uint8_t> rows(kMaxFileBytes - HeaderBytes(entries));
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<std::uint8_t>(k * 31 + 7);
  f.raw_pixel_data = std::move(rows);
  return WriteBmp(f);
}

struct PictureCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> file;  // empty: the bundled pictures
};

std::vector<PictureCase> Cases() {
  return {
      {"bundled", nullptr},
      // The 1,080-byte file: 8192 by 8192, one run of one pixel, end of picture.
      {"rle8-8192-tiny",
       [] {
         return RunLengthFile(8, kSquareSide, kSquareSide, {1, 0x2A, kEscape, kEndOfPicture});
       }},
      {"rle4-8192-tiny",
       [] {
         return RunLengthFile(4, kSquareSide, kSquareSide, {1, 0x2A, kEscape, kEndOfPicture});
       }},
      // 1 MB of one-pixel runs, a row every 64 of them: the most commands a row can hold.
      {"rle8-8192-dense",
       [] {
         std::vector<std::uint8_t> row;
         for (int k = 0; k < 64; ++k) row.insert(row.end(), {1, static_cast<std::uint8_t>(k)});
         row.insert(row.end(), {kEscape, kEndOfLine});
         return RunLengthFile(8, kSquareSide, kSquareSide, FillToLimit(row, 256));
       }},
      // Absolute runs of 255 nibbles and long runs, each row ended early.
      {"rle4-8192-dense",
       [] {
         std::vector<std::uint8_t> row = {kEscape, 255};
         for (int k = 0; k < 128; ++k) row.push_back(static_cast<std::uint8_t>(k * 3));
         row.insert(row.end(), {255, 0x5A, kEscape, kEndOfLine});
         return RunLengthFile(4, kSquareSide, kSquareSide, FillToLimit(row, 16));
       }},
      // Deltas skipping rows and columns, each followed by a short run: 255 rows up per step
      // passes the picture's top early; the rest of the file's commands come after the end.
      {"rle8-8192-deltas",
       [] {
         return RunLengthFile(8, kSquareSide, kSquareSide,
                              FillToLimit({kEscape, kDelta, 7, 1, 3, 0x11}, 256));
       }},
      // The largest picture, one row wide: every command lands in the one row.
      {"rle8-wide-1-row",
       [] {
         return RunLengthFile(8, kLargestPixels, 1, FillToLimit({255, 0x33, 1, 0x44}, 256));
       }},
      // The largest picture, one column wide: a row per command.
      {"rle8-tall-1-column",
       [] {
         return RunLengthFile(8, 1, kLargestPixels,
                              FillToLimit({1, 0x55, kEscape, kEndOfLine}, 256));
       }},
      {"rgb24-8192-cut", [] { return CutRows(24, kSquareSide, kSquareSide); }},
      {"rgb8-8192-cut", [] { return CutRows(8, kSquareSide, kSquareSide); }},
      {"rgb1-tall-cut", [] { return CutRows(1, 1, kLargestPixels); }},
  };
}

// A folder holding both pictures of a run.
struct CaseFolder {
  const char* name;
  fs::path folder;
  std::vector<double> seconds;
};

void WriteBoth(const fs::path& folder, const std::vector<std::uint8_t>& bytes) {
  for (const char* picture : {kRisingSweep.picture_file, kFallingSweep.picture_file}) {
    if (bytes.size() > kMaxFileBytes) {
      std::fprintf(stderr, "a case's file is over 1 MB\n");
      std::exit(2);
    }
    WriteFile((folder / picture).string(), bytes);
  }
}

double PlayOneRun(const fs::path& folder, std::int32_t pacing_steps) {
  using Clock = std::chrono::steady_clock;
  offscreen::OffscreenWindow window(designed_window::kClientWidth, designed_window::kClientHeight);
  fs::current_path(folder);
  TCanvas canvas(window);
  const auto start = Clock::now();
  try {
    PlayLeafRun(canvas, pacing_steps);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "a run stopped: %s\n", error.what());
    std::exit(2);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::int32_t pacing = argc > 2 ? std::atoi(argv[2]) : kPacingSteps;
  std::vector<std::string> wanted(argv + std::min(argc, 3), argv + argc);

  const fs::path root =
      fs::temp_directory_path() / ("quenla-picture-runs-" + std::to_string(::getpid()));
  std::vector<CaseFolder> folders;
  for (const PictureCase& c : Cases()) {
    const bool bundled = c.file == nullptr;
    if (!bundled && !wanted.empty() &&
        std::find(wanted.begin(), wanted.end(), c.name) == wanted.end())
      continue;
    const fs::path folder = root / c.name;
    fs::create_directories(folder);
    if (bundled) {
      for (const char* picture : {kRisingSweep.picture_file, kFallingSweep.picture_file})
        fs::copy_file(fs::path(QUENLA_ASSETS_DIR) / picture, folder / picture);
    } else {
      WriteBoth(folder, c.file());
    }
    folders.push_back({c.name, folder, {}});
  }

  std::printf("%d rounds, pacing %d steps, %zu cases in turns\n", rounds, pacing, folders.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < folders.size(); ++k) {
      CaseFolder& c = folders[(k + static_cast<std::size_t>(round)) % folders.size()];
      c.seconds.push_back(PlayOneRun(c.folder, pacing));
      std::fprintf(stderr, "round %d %-20s %8.3f s\n", round + 1, c.name, c.seconds.back());
    }
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root);

  const CaseFolder& bundled = folders.front();
  std::printf("%-20s %10s %10s %10s %8s %8s %8s\n", "case", "median_s", "min_s", "max_s", "ratio",
              "min", "max");
  for (const CaseFolder& c : folders) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < c.seconds.size(); ++r)
      ratios.push_back(c.seconds[r] / bundled.seconds[r]);
    std::printf("%-20s %10.3f %10.3f %10.3f %8.2f %8.2f %8.2f\n", c.name, Median(c.seconds),
                *std::min_element(c.seconds.begin(), c.seconds.end()),
                *std::max_element(c.seconds.begin(), c.seconds.end()), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
  }
  return 0;
}
