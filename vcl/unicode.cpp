/*
 * Converts text between UTF-8, UTF-16 and code points, and lower-cases one code point by a search
 * in a table of runs. Decoding takes a sequence's length from LeadOf, gathers its continuation
 * bytes and then tests the finished value. Both encoders send every code point through Append,
 * which writes its bytes. Bad input is reported nowhere: it shows up as U+FFFD in the result.
 */
#include "vcl/unicode.h"

#include <algorithm>

#include "vcl/lower_case_table.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kSurrogateBase = 0x10000;
constexpr int kSurrogateBits = 10;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationMask = 0xC0, kContinuationTag = 0x80;

bool IsSurrogate(char32_t c) { return c >= kFirstSurrogate && c <= kLastSurrogate; }

// The sequence length a lead byte announces, its payload bits, and the smallest code point that
// length may carry (anything below is overlong); 0 for a byte that leads nothing.
struct Lead {
  int length;
  char32_t bits;
  char32_t smallest;
};
// Bytes 0xC0, 0xC1 and 0xF5 to 0xF7 still get a length here; DecodeUtf8 turns them down by the
// range of the finished code point.
Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, byte, 0};
  if ((byte & 0xE0) == 0xC0) return {2, byte & 0x1Fu, 0x80};
  if ((byte & 0xF0) == 0xE0) return {3, byte & 0x0Fu, 0x800};
  if ((byte & 0xF8) == 0xF0) return {4, byte & 0x07u, 0x10000};
  return {0, 0, 0};
}

void Append(std::string& out, char32_t c) {
  if (c > kLastCodePoint || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC gives 0xE2, 0x82, 0xAC: its top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Lead lead = LeadOf(static_cast<unsigned char>(text[at]));
    char32_t c = lead.bits;
    // The length is tested against the end first, so the loop below cannot read past the text.
    bool well_formed = lead.length > 0 && at + static_cast<std::size_t>(lead.length) <= text.size();
    for (int k = 1; well_formed && k < lead.length; ++k) {
      const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
      well_formed = (byte & kContinuationMask) == kContinuationTag;
      c = (c << kContinuationBits) | (byte & ~kContinuationMask);
    }
    well_formed = well_formed && c >= lead.smallest && c <= kLastCodePoint && !IsSurrogate(c);
    if (well_formed) {
      out += c;
      at += static_cast<std::size_t>(lead.length);
    } else {
      out += kReplacement;
      // Only one byte is skipped, so the rest is tried again as leads: 0xC0 0xAF decodes to 0x2F,
      // below 0x80, and yields two U+FFFD.
      ++at;
    }
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) Append(out, c);
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char32_t unit = text[at];
    const bool high = unit >= kFirstSurrogate && unit < kFirstLowSurrogate;
    const bool pair = high && at + 1 < text.size() && text[at + 1] >= kFirstLowSurrogate &&
                      text[at + 1] <= kLastSurrogate;
    if (pair) {
      const char32_t low = text[++at];
      // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      Append(out, kSurrogateBase + ((unit - kFirstSurrogate) << kSurrogateBits) +
                      (low - kFirstLowSurrogate));
    } else {
      Append(out, IsSurrogate(unit) ? kReplacement : unit);
    }
  }
  return out;
}

// Needs kLowerCaseRuns sorted by `first` and free of overlaps, since a single run is looked at.
char32_t ToLowerCase(char32_t c) {
  // The last run starting at or before c.
  const auto after =
      std::upper_bound(kLowerCaseRuns.begin(), kLowerCaseRuns.end(), c,
                       [](char32_t code, const LowerCaseRun& run) { return code < run.first; });
  if (after == kLowerCaseRuns.begin()) return c;
  const LowerCaseRun& run = *(after - 1);
  // In a run from 0x100 with step 2, 0x101 leaves remainder 1 and stays as it is.
  if (c > run.last || (c - run.first) % run.step != 0) return c;
  return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.offset);
}
