// BI_RLE8 and BI_RLE4 pixel data, read once and sampled from its commands.
//
// The commands are vcl/bmp/run_length_commands.h's. Every command consumes input, so every loop
// ends; the cursor only moves forward (right along a row, then up), so the pixels are written in
// order, each at most once, and a checkpoint's cursor tells which pixels the commands before it
// can have written: none at or after it.
#include "vcl/bmp/run_lengths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "vcl/bmp/run_length_commands.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUENLA_HAVE_SSE2_RUNS 1
#endif

namespace {

using run_length::AbsoluteCommandBytes;
using run_length::kCommandBytes;
using run_length::kDelta;
using run_length::kDeltaBytes;
using run_length::kEndOfLine;
using run_length::kEndOfPicture;
using run_length::kEscape;

// Commands kept between two checkpoints: a sampled pixel decodes at most this many. Each
// checkpoint costs 12 bytes, against at least 64 bytes of commands.
constexpr std::uint32_t kCommandsPerCheckpoint = 32;

// The pixels an absolute run of `pixels` gives when only `available` of its bytes are there.
std::size_t AbsolutePixels(std::uint8_t pixels, std::size_t available, bool four_bit) {
  return std::min<std::size_t>(pixels, four_bit ? available * 2 : available);
}

// Where the commands write next: `row` counts stored rows from the bottom; x stops at the width.
class RunCursor {
 public:
  RunCursor(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
  RunCursor(std::uint32_t width, std::uint32_t height, const RunCheckpoint& at)
      : width_(width), height_(height), row_(at.row), x_(at.x) {}

  std::uint32_t Row() const { return row_; }
  std::uint32_t X() const { return x_; }
  bool Done() const { return row_ >= height_; }
  // Room left in the current row.
  std::uint32_t Room() const { return width_ - x_; }

  // Writes `count` pixels, clipped at the row's end; returns how many are written.
  std::uint32_t Put(std::size_t count) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(count, Room()));
    x_ += n;
    return n;
  }
  void EndLine() { EndLines(1); }
  void EndLines(std::uint32_t count) {
    x_ = 0;
    row_ += count;
  }
  // Whether the move goes anywhere.
  bool Moves(std::uint8_t right, std::uint8_t up) const {
    return (up != 0 && !Done()) || (right != 0 && x_ < width_);
  }
  void Move(std::uint8_t right, std::uint8_t up) {
    x_ = std::min(width_, x_ + right);
    row_ = std::min(height_, row_ + up);
  }

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  std::uint32_t row_ = 0;
  std::uint32_t x_ = 0;
};

// A stretch of one row whose pixels come from one place: nowhere (entry 0), a run's value, or an
// absolute run's indices. One is written for every stretch a row is sampled from: 16 bytes.
struct Segment {
  enum class Kind : std::uint8_t { kUnwritten, kFill8, kFill4, kAbsolute8, kAbsolute4 };
  std::uint32_t first = 0;  // columns first .. last - 1
  std::uint32_t last = 0;
  Kind kind = Kind::kUnwritten;
  std::uint8_t fill = 0;      // a run's value byte (RLE4: its two alternating nibbles)
  std::uint32_t indices = 0;  // where an absolute run's index bytes start among the commands
};

// Finds the segments of one stored row, column by column, from the checkpoint before each
// column looked up (or from where the last lookup stopped, when that is nearer).
class RowSegments {
 public:
  RowSegments(const BmpImage& image, const RunLengthCommands& runs, std::uint32_t row)
      : runs_(runs),
        commands_(runs.commands),
        four_bit_(image.encoding == BmpEncoding::kRunLength4),
        width_(static_cast<std::uint32_t>(image.width)),
        height_(static_cast<std::uint32_t>(image.height)),
        row_(row),
        cursor_(width_, height_) {}

  // The segment holding column `x` of the row.
  const Segment& At(std::uint32_t x) {
    if (x >= segment_.first && x < segment_.last) return segment_;
    const std::uint64_t target = Key(row_, x);
    if (Key(cursor_.Row(), cursor_.X()) > target ||
        (next_checkpoint_ < runs_.checkpoints.size() &&
         Key(runs_.checkpoints[next_checkpoint_]) <= target))
      Seek(target);
    for (;;) {
      if (offset_ >= commands_.size() || cursor_.Row() > row_)
        return segment_ = {x, width_, Segment::Kind::kUnwritten, 0, 0};
      if (cursor_.Row() == row_ && cursor_.X() > x)
        return segment_ = {x, cursor_.X(), Segment::Kind::kUnwritten, 0, 0};
      const std::uint32_t row = cursor_.Row();
      const bool wrote = Step();
      if (wrote && row == row_ && x >= segment_.first && x < segment_.last) return segment_;
    }
  }

 private:
  std::uint64_t Key(std::uint32_t row, std::uint32_t x) const {
    return std::uint64_t{row} * (std::uint64_t{width_} + 1) + x;
  }
  std::uint64_t Key(const RunCheckpoint& at) const { return Key(at.row, at.x); }

  // To the last checkpoint at or before `target`. Ahead of the cursor, the search gallops from
  // the next checkpoint, as a row's columns are mostly looked up in order; behind it, it searches
  // them all.
  void Seek(std::uint64_t target) {
    const auto& checkpoints = runs_.checkpoints;
    const auto after_target = [this](std::uint64_t key, const RunCheckpoint& at) {
      return key < Key(at);
    };
    auto first = checkpoints.begin(), last = checkpoints.end();
    if (next_checkpoint_ < checkpoints.size() && Key(checkpoints[next_checkpoint_]) <= target) {
      std::size_t from = next_checkpoint_, step = 1;
      while (from + step < checkpoints.size() && Key(checkpoints[from + step]) <= target) {
        from += step;
        step *= 2;
      }
      first = checkpoints.begin() + static_cast<std::ptrdiff_t>(from + 1);
      last = checkpoints.begin() +
             static_cast<std::ptrdiff_t>(std::min(from + step, checkpoints.size()));
    }
    const auto after = std::upper_bound(first, last, target, after_target);
    const RunCheckpoint& at = *(after - 1);  // the first checkpoint, at key 0, is never after
    offset_ = at.offset;
    cursor_ = RunCursor(width_, height_, at);
    next_checkpoint_ = static_cast<std::size_t>(after - checkpoints.begin());
    segment_ = {};
  }

  // Decodes the command at offset_; whether it wrote (segment_ then says what).
  bool Step() {
    const std::uint8_t count = commands_[offset_];
    const std::uint8_t value = commands_[offset_ + 1];
    bool wrote = false;
    if (count != kEscape) {
      const std::uint32_t first = cursor_.X();
      segment_ = {first, first + cursor_.Put(count),
                  four_bit_ ? Segment::Kind::kFill4 : Segment::Kind::kFill8, value, 0};
      offset_ += kCommandBytes;
      wrote = true;
    } else if (value == kEndOfLine) {
      cursor_.EndLine();
      offset_ += kCommandBytes;
    } else if (value == kDelta) {
      cursor_.Move(commands_[offset_ + 2], commands_[offset_ + 3]);
      offset_ += kDeltaBytes;
    } else if (value == kEndOfPicture) {
      offset_ = commands_.size();  // never kept
    } else {
      // Only the last command kept can be cut short, by the end of the data.
      const std::size_t size =
          std::min(AbsoluteCommandBytes(value, four_bit_), commands_.size() - offset_);
      const std::size_t pixels = AbsolutePixels(value, size - kCommandBytes, four_bit_);
      const std::uint32_t first = cursor_.X();
      segment_ = {first, first + cursor_.Put(pixels),
                  four_bit_ ? Segment::Kind::kAbsolute4 : Segment::Kind::kAbsolute8, 0,
                  static_cast<std::uint32_t>(offset_ + kCommandBytes)};
      offset_ += size;
      wrote = true;
    }
    while (next_checkpoint_ < runs_.checkpoints.size() &&
           runs_.checkpoints[next_checkpoint_].offset <= offset_)
      ++next_checkpoint_;
    return wrote;
  }

  const RunLengthCommands& runs_;
  std::span<const std::uint8_t> commands_;
  bool four_bit_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::uint32_t row_;
  // Where decoding goes on: the cursor before the command at offset_.
  RunCursor cursor_;
  std::size_t offset_ = 0;
  std::size_t next_checkpoint_ = 0;  // the first checkpoint past offset_
  Segment segment_;
};

std::uint8_t Nibble(std::span<const std::uint8_t> bytes, std::size_t k) {
  const std::uint8_t byte = bytes[k / 2];
  return (k % 2 == 0) ? byte >> 4 : byte & 0xF;
}

// Which source column output pixel k takes: a column map, or consecutive columns from `first`.
struct MappedColumns {
  const std::int32_t* columns;
  std::uint32_t operator[](std::size_t k) const { return static_cast<std::uint32_t>(columns[k]); }
  MappedColumns From(std::size_t k) const { return {columns + k}; }
};
struct ConsecutiveColumns {
  std::int32_t first;
  std::uint32_t operator[](std::size_t k) const {
    return static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(k);
  }
  ConsecutiveColumns From(std::size_t k) const { return {first + static_cast<std::int32_t>(k)}; }
};

// Writes out[k] for k from `k` on while columns[k] lies in `s`; returns the first k that does not.
template <typename Columns, typename IndexOf>
std::size_t Emit(const Segment& s, Columns columns, std::size_t k, std::size_t count,
                 const BmpImage& image, Pixel32* out, IndexOf index) {
  for (; k < count; ++k) {
    // x below s.first wraps around, past the segment's length.
    if (columns[k] - s.first >= s.last - s.first) break;
    const std::uint32_t x = columns[k];
    out[k] = image.palette[index(x - s.first)];
  }
  return k;
}

template <typename Columns>
void Sample(const BmpImage& image, const RunLengthCommands& runs, RowSegments& row, Columns columns,
            std::size_t count, Pixel32* out) {
  const std::span<const std::uint8_t> commands(runs.commands);
  for (std::size_t k = 0; k < count;) {
    const Segment& s = row.At(columns[k]);
    const std::uint8_t value = s.fill;
    switch (s.kind) {
      case Segment::Kind::kUnwritten:
        k = Emit(s, columns, k, count, image, out, [](std::uint32_t) { return 0; });
        break;
      case Segment::Kind::kFill8:
        k = Emit(s, columns, k, count, image, out, [value](std::uint32_t) { return value; });
        break;
      case Segment::Kind::kFill4: {
        const std::array<std::uint8_t, 2> pair = {static_cast<std::uint8_t>(value >> 4),
                                                  static_cast<std::uint8_t>(value & 0xF)};
        k = Emit(s, columns, k, count, image, out,
                 [&pair](std::uint32_t i) { return pair[i % 2]; });
        break;
      }
      case Segment::Kind::kAbsolute8: {
        const std::uint8_t* run = commands.data() + s.indices;
        k = Emit(s, columns, k, count, image, out, [run](std::uint32_t i) { return run[i]; });
        break;
      }
      case Segment::Kind::kAbsolute4: {
        const std::span<const std::uint8_t> run = commands.subspan(s.indices);
        k = Emit(s, columns, k, count, image, out,
                 [run](std::uint32_t i) { return Nibble(run, i); });
        break;
      }
    }
  }
}

std::uint32_t StoredRow(const BmpImage& image, int row) {
  return static_cast<std::uint32_t>(image.height - 1 - row);  // always bottom-up
}

// 1 KiB of pixels: a chunk stays in the first-level cache between its decoding and its store.
constexpr std::size_t kChunkPixels = 256;

template <typename Columns>
void SampleStored(const BmpImage& image, const RunLengthCommands& runs, int row, Columns columns,
                  std::size_t count, Pixel32* out, PixelStore store) {
  RowSegments segments(image, runs, StoredRow(image, row));
  if (store == PixelStore::kCached) return Sample(image, runs, segments, columns, count, out);
  std::array<Pixel32, kChunkPixels> chunk;
  for (std::size_t done = 0; done < count; done += kChunkPixels) {
    const std::size_t size = std::min(kChunkPixels, count - done);
    Sample(image, runs, segments, columns.From(done), size, chunk.data());
    StorePixels(std::span<const Pixel32>(chunk.data(), size), out + done, PixelStore::kStreaming);
  }
}

// The longest command, an absolute run of 255 pixels of RLE8.
constexpr std::size_t kLongestCommand = run_length::AbsoluteCommandBytes(255, false);
constexpr std::size_t kChunkBytes = kRunLengthReadBytes;
// The buffer of commands starts this large, and grows this much when full: growing copies what
// it holds, a cost of every frame, so it starts large enough for a whole 1 MB file (its pages
// cost nothing until they are written) and grows fast.
constexpr std::size_t kFirstBufferBytes = (std::size_t{1} << 20) + kChunkBytes;
constexpr std::size_t kGrowth = 4;

// The buffer the commands are kept in: the commands kept so far at its front, then the data read
// and not yet taken, from Next() to the end of what was read. A command kept stays where it was
// read until one after it is left out or more is read: a stretch of commands is moved down only
// then, over the commands left out before it.
class CommandBuffer {
 public:
  CommandBuffer(FileBytes& kept, PictureSource& source) : kept_(kept), source_(source) {}

  // The next command's bytes, Left() of them read.
  const std::uint8_t* Next() const { return next_; }
  std::size_t Left() const { return static_cast<std::size_t>(end_ - next_); }
  // Whether the data is all read: its end, or the most the reader takes.
  bool Ended() const { return ended_; }
  // Where the next command lies among the kept commands, once it is kept.
  std::size_t KeptOffset() const { return size_ + static_cast<std::size_t>(next_ - pending_); }
  // How many bytes of commands the buffer holds before it grows again.
  std::size_t Capacity() const { return kept_.size(); }

  void Keep(std::size_t bytes) { next_ += bytes; }
  void LeaveOut(std::size_t bytes) {
    Flush();
    next_ += bytes;
    pending_ = next_;
  }

  // Moves what is left of the data after the commands kept and reads the next chunk after it,
  // the buffer grown first when it lacks the room: every pointer into it is found again.
  void Refill() {
    Flush();
    const std::size_t left = Left();
    std::uint8_t* const kept_end = kept_.data() + size_;
    if (next_ != kept_end) std::memmove(kept_end, next_, left);
    const std::size_t filled = size_ + left;
    if (kept_.size() < filled + kChunkBytes)
      kept_.resize(std::max({kFirstBufferBytes, kGrowth * kept_.size(), filled + kChunkBytes}));
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, budget_));
    const std::size_t got = source_.Read(std::span(kept_).subspan(filled, want));
    budget_ -= got;
    ended_ = got < want || budget_ == 0;
    next_ = pending_ = kept_.data() + size_;
    end_ = next_ + left + got;
  }

  // Leaves the buffer holding the kept commands alone.
  void Finish() {
    Flush();
    kept_.resize(size_);
  }

 private:
  // Moves the commands kept since the last one left out down after those before it.
  void Flush() {
    const std::size_t bytes = static_cast<std::size_t>(next_ - pending_);
    std::uint8_t* const to = kept_.data() + size_;
    if (pending_ != to) std::memmove(to, pending_, bytes);
    size_ += bytes;
    pending_ = next_;
  }

  FileBytes& kept_;
  PictureSource& source_;
  std::uint64_t budget_ = kMaxRunLengthDataBytes;  // what the reader may still read
  bool ended_ = false;
  std::size_t size_ = 0;                   // the commands kept, at the buffer's front
  const std::uint8_t* next_ = nullptr;     // the next command
  const std::uint8_t* end_ = nullptr;      // the end of the data read
  const std::uint8_t* pending_ = nullptr;  // the first command kept and not yet moved to size_
};

#ifdef QUENLA_HAVE_SSE2_RUNS
constexpr std::size_t kBlockCommands = 8;
constexpr std::size_t kBlockBytes = kBlockCommands * kCommandBytes;  // one 16-byte register

// The lanes after lane k, for the counts that follow a block's last end of line.
alignas(16) constexpr std::uint16_t kLanesAfter[kBlockCommands][kBlockCommands] = {
    {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF},
    {0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF},
    {0, 0, 0, 0, 0, 0, 0, 0xFFFF},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Bits set in a byte: the processor's own count is not in the baseline instruction set.
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
  std::array<std::uint8_t, 256> bits{};
  for (std::size_t v = 0; v < bits.size(); ++v)
    bits[v] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(v)));
  return bits;
}();

std::uint32_t SumOfCounts(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
}
#endif

// The pass over the commands: keeps those that write or move, a checkpoint before at most every
// kCommandsPerCheckpoint commands, until the picture is complete, its end-of-picture command or
// the end of the data (or the most the reader takes). It runs on every load over every command
// of the file.
class CommandPass {
 public:
  CommandPass(const BmpImage& image, PictureSource& source, RunLengthCommands& out)
      : four_bit_(image.encoding == BmpEncoding::kRunLength4),
        height_(static_cast<std::uint32_t>(image.height)),
        cursor_(static_cast<std::uint32_t>(image.width), height_),
        checkpoints_(out.checkpoints),
        buffer_(out.commands, source) {
    checkpoints_.push_back({});
  }

  void Run() {
    Refill();
    while (!cursor_.Done()) {
      if (buffer_.Left() < kLongestCommand && !buffer_.Ended()) Refill();
      if (buffer_.Left() < kCommandBytes) break;
#ifdef QUENLA_HAVE_SSE2_RUNS
      if (TakeBlocks()) continue;
#endif
      if (!TakeCommand()) break;
    }
    buffer_.Finish();
  }

 private:
  void Refill() {
    buffer_.Refill();
    // Room for the checkpoints of a full buffer of commands, grown with it rather than one by one.
    checkpoints_.reserve(buffer_.Capacity() / (kCommandsPerCheckpoint * kCommandBytes) + 1);
  }

  // Keeps the next `commands` commands, `bytes` in all, a checkpoint before them when the last
  // one is too far back.
  void Keep(std::uint32_t commands, std::size_t bytes) {
    if (since_checkpoint_ + commands > kCommandsPerCheckpoint) {
      checkpoints_.push_back(
          {static_cast<std::uint32_t>(buffer_.KeptOffset()), cursor_.Row(), cursor_.X()});
      since_checkpoint_ = 0;
    }
    since_checkpoint_ += commands;
    buffer_.Keep(bytes);
  }

  // Takes the next command; false when it ends the pass: the end of the picture, or a delta cut
  // by the end of the data.
  bool TakeCommand() {
    const std::uint8_t* const command = buffer_.Next();
    const std::size_t left = buffer_.Left();
    const std::uint8_t count = command[0];
    const std::uint8_t value = command[1];
    if (count != kEscape) {
      if (cursor_.Room() == 0) {
        buffer_.LeaveOut(kCommandBytes);
      } else {
        Keep(1, kCommandBytes);
        cursor_.Put(count);
      }
    } else if (value == kEndOfLine) {
      Keep(1, kCommandBytes);
      cursor_.EndLine();
    } else if (value == kEndOfPicture) {
      return false;
    } else if (value == kDelta) {
      if (left < kDeltaBytes) return false;
      const std::uint8_t right = command[2], up = command[3];
      if (!cursor_.Moves(right, up)) {
        buffer_.LeaveOut(kDeltaBytes);
      } else {
        Keep(1, kDeltaBytes);
        cursor_.Move(right, up);
      }
    } else {
      // Cut short only by the end of the data, and then the last command.
      const std::size_t bytes = std::min(AbsoluteCommandBytes(value, four_bit_), left);
      const std::size_t pixels = AbsolutePixels(value, bytes - kCommandBytes, four_bit_);
      if (cursor_.Room() == 0 || pixels == 0) {
        buffer_.LeaveOut(bytes);
      } else {
        Keep(1, bytes);
        cursor_.Put(pixels);
      }
    }
    return true;
  }

#ifdef QUENLA_HAVE_SSE2_RUNS
  // Takes the next commands eight at a time while they are runs and ends of line, the densest
  // data, and the picture does not end among them; whether it took any. A run past a row's end
  // among them is kept, and writes nothing when decoded.
  bool TakeBlocks() {
    bool took = false;
    const std::uint8_t* const end = buffer_.Next() + buffer_.Left();  // no block reads more
    while (static_cast<std::size_t>(end - buffer_.Next()) >= kBlockBytes) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer_.Next()));
      const __m128i counts = _mm_and_si128(block, _mm_set1_epi16(0x00FF));
      const __m128i zero = _mm_setzero_si128();
      const int escapes = _mm_movemask_epi8(_mm_cmpeq_epi16(counts, zero));
      const int lines = _mm_movemask_epi8(_mm_cmpeq_epi16(block, zero));
      if (escapes != lines) break;  // an escape that is not an end of line
      const unsigned line_lanes = static_cast<unsigned>(lines) & 0x5555u;
      if (line_lanes == 0) {
        if (cursor_.Room() == 0) {
          buffer_.LeaveOut(kBlockBytes);
        } else {
          Keep(kBlockCommands, kBlockBytes);
          cursor_.Put(SumOfCounts(counts));
        }
      } else {
        const std::uint32_t ends = kBitsSet[(line_lanes | line_lanes >> 7) & 0xFF];
        if (cursor_.Row() + ends >= height_) break;  // the picture's last end of line, one by one
        const int last = (31 - std::countl_zero(line_lanes)) / 2;
        const __m128i after = _mm_load_si128(reinterpret_cast<const __m128i*>(kLanesAfter[last]));
        Keep(kBlockCommands, kBlockBytes);
        cursor_.EndLines(ends);
        cursor_.Put(SumOfCounts(_mm_and_si128(counts, after)));
      }
      took = true;
    }
    return took;
  }
#endif

  const bool four_bit_;
  const std::uint32_t height_;
  RunCursor cursor_;
  std::uint32_t since_checkpoint_ = 0;  // commands kept since the last checkpoint
  std::vector<RunCheckpoint>& checkpoints_;
  CommandBuffer buffer_;
};

}  // namespace

namespace {

// The pass in a function of its own: inlined among the making of the result, its loop's values
// lose their registers, and dense data reads slower (the picture-run benchmark's dense cases).
[[gnu::noinline]] void ReadCommands(const BmpImage& image, PictureSource& source,
                                    RunLengthCommands& out) {
  CommandPass pass(image, source, out);
  pass.Run();
}

}  // namespace

RunLengthCommands ReadRunLengths(const BmpImage& image, PictureSource& source) {
  RunLengthCommands out;
  ReadCommands(image, source, out);
  return out;
}

Pixel32 RunLengthPixel(const BmpImage& image, const RunLengthCommands& runs, int x, int row) {
  Pixel32 pixel = 0;
  SampleStored(image, runs, row, ConsecutiveColumns{x}, 1, &pixel, PixelStore::kCached);
  return pixel;
}

void RunLengthSampleRow(const BmpImage& image, const RunLengthCommands& runs, int row,
                        std::span<const std::int32_t> columns, std::span<Pixel32> out,
                        PixelStore store) {
  SampleStored(image, runs, row, MappedColumns{columns.data()}, columns.size(), out.data(), store);
}

void RunLengthSampleRun(const BmpImage& image, const RunLengthCommands& runs, int row,
                        std::int32_t first_column, std::span<Pixel32> out, PixelStore store) {
  SampleStored(image, runs, row, ConsecutiveColumns{first_column}, out.size(), out.data(), store);
}
