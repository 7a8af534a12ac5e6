// Expanding BI_RLE8 and BI_RLE4 pixel data into one index byte per pixel.
//
// The data is a series of two-byte commands: a count and a value repeat the value (two
// alternating nibbles for RLE4) count times; a zero count escapes to end of line (0), end of
// picture (1), a delta move (2, then right and up distances) or an absolute run (3..255 pixels,
// padded to an even number of bytes). Every command consumes input, so the loop ends; every
// write is clipped to the picture, so nothing goes out of bounds.
#include "vcl/bmp/run_lengths.h"

#include <algorithm>
#include <span>

namespace {

constexpr std::uint8_t kEscape = 0;
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfPicture = 1;
constexpr std::uint8_t kDelta = 2;

class RunWriter {
 public:
  RunWriter(FileBytes& pixels, std::size_t width, std::size_t height)
      : pixels_(pixels), width_(width), height_(height) {}

  bool Done() const { return y_ >= height_; }
  // Room left in the current row.
  std::size_t Room() const { return width_ - x_; }

  // Writes `count` pixels whose indices come from index(k), clipped at the row's end.
  template <typename IndexOf>
  void Put(std::size_t count, IndexOf index) {
    const std::size_t n = std::min(count, Room());
    std::uint8_t* out = pixels_.data() + y_ * width_ + x_;
    for (std::size_t k = 0; k < n; ++k) out[k] = index(k);
    x_ += n;
  }
  void EndLine() {
    x_ = 0;
    ++y_;
  }
  void Move(std::size_t right, std::size_t up) {
    x_ = std::min(width_, x_ + right);
    y_ = std::min(height_, y_ + up);
  }

 private:
  FileBytes& pixels_;
  std::size_t width_;
  std::size_t height_;
  std::size_t x_ = 0;
  std::size_t y_ = 0;
};

// Reads the commands' bytes from the source a chunk at a time; an early end of data, or the end
// of the data the reader takes at most, ends the expansion.
class CommandReader {
 public:
  CommandReader(PictureSource& source, std::uint64_t budget)
      : source_(source), budget_(budget), buffer_(kChunkBytes) {}

  // Whether `count` more bytes are there. `count` is at most the chunk's size: the longest
  // command, an absolute run of 255 pixels, takes its two bytes and 256 more.
  bool Has(std::size_t count) {
    if (end_ - begin_ < count) Refill();
    return end_ - begin_ >= count;
  }
  std::uint8_t Next() { return buffer_[begin_++]; }
  std::span<const std::uint8_t> Take(std::size_t count) {
    Has(count);
    const std::size_t n = std::min(count, end_ - begin_);
    const auto run = std::span<const std::uint8_t>(buffer_).subspan(begin_, n);
    begin_ += n;
    return run;
  }

 private:
  // Large enough that a picture's data comes in a few reads, small enough to stay in cache.
  static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

  void Refill() {
    if (ended_) return;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
              buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
    end_ -= begin_;
    begin_ = 0;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, budget_));
    const std::size_t got = source_.Read(std::span(buffer_).subspan(end_, want));
    budget_ -= got;
    end_ += got;
    ended_ = got < want || budget_ == 0;
  }

  PictureSource& source_;
  std::uint64_t budget_;
  FileBytes buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

std::uint8_t Nibble(std::span<const std::uint8_t> bytes, std::size_t k) {
  const std::uint8_t byte = bytes[k / 2];
  return (k % 2 == 0) ? byte >> 4 : byte & 0xF;
}

void Expand(CommandReader& in, bool four_bit, RunWriter& out) {
  while (!out.Done() && in.Has(2)) {
    const std::uint8_t count = in.Next();
    const std::uint8_t value = in.Next();
    if (count != kEscape) {
      if (four_bit) {
        const std::uint8_t pair[2] = {static_cast<std::uint8_t>(value >> 4),
                                      static_cast<std::uint8_t>(value & 0xF)};
        out.Put(count, [&](std::size_t k) { return pair[k % 2]; });
      } else {
        out.Put(count, [&](std::size_t) { return value; });
      }
    } else if (value == kEndOfLine) {
      out.EndLine();
    } else if (value == kEndOfPicture) {
      return;
    } else if (value == kDelta) {
      if (!in.Has(2)) return;
      const std::uint8_t right = in.Next();
      const std::uint8_t up = in.Next();
      out.Move(right, up);
    } else {
      // An absolute run of `value` pixels, padded to a 16-bit boundary.
      const std::size_t bytes = four_bit ? (value + 1u) / 2 : value;
      const std::span<const std::uint8_t> run = in.Take(bytes + bytes % 2);
      const std::size_t pixels =
          std::min<std::size_t>(value, four_bit ? run.size() * 2 : run.size());
      if (four_bit)
        out.Put(pixels, [&](std::size_t k) { return Nibble(run, k); });
      else
        out.Put(pixels, [&](std::size_t k) { return run[k]; });
    }
  }
}

}  // namespace

FileBytes ExpandRunLengths(BmpImage& image, PictureSource& source) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t height = static_cast<std::size_t>(image.height);
  // Bounded by kMaxDecodedBytes: ReadBmpLayout refused anything larger.
  FileBytes pixels(width * height, 0);
  RunWriter out(pixels, width, height);
  CommandReader in(source, kMaxRunLengthDataBytes);
  Expand(in, image.encoding == BmpEncoding::kRunLength4, out);

  image.encoding = BmpEncoding::kRows;
  image.format = BmpPixelFormat::kIndexed8;
  image.stride = width;
  image.row_bytes = width;
  image.top_down = false;
  return pixels;
}
