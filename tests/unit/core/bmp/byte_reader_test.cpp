// The headers' reader: little-endian values of every width, and a read or skip past the end of
// its bytes raising the read error, whatever width it asks for.
#include "vcl/bmp/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "vcl/exception.h"

namespace {

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
  // The seventeen bytes split as 2 + 4 + 4 + 4 + 2 + 1: FE FF FF FF reads as -2, 00 00 00 80 as
  // INT32_MIN, and AA BB are passed over by the skip.
  const std::vector<std::uint8_t> bytes = {0x42, 0x4D, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF,
                                           0xFF, 0x00, 0x00, 0x00, 0x80, 0xAA, 0xBB, 0x7F};
  ByteReader in(bytes);
  EXPECT_EQ(in.U16(), 0x4D42);
  EXPECT_EQ(in.U32(), 0x12345678u);
  EXPECT_EQ(in.I32(), -2);
  EXPECT_EQ(in.I32(), INT32_MIN);
  // The four reads took 2 + 4 + 4 + 4 bytes, which leaves three; skipping two leaves the one that
  // U8 takes.
  EXPECT_EQ(in.Position(), 14u);
  in.Skip(2);
  EXPECT_EQ(in.Remaining(), 1u);
  EXPECT_EQ(in.U8(), 0x7F);
  EXPECT_EQ(in.Remaining(), 0u);
  in.Skip(0);  // nothing left, nothing asked
  EXPECT_EQ(in.Position(), bytes.size());
}

TEST(ByteReader, EveryReadPastTheEndIsAReadError) {
  const struct {
    const char* what;
    // Bytes the reader starts with; each case asks for more than this in a single call.
    std::size_t available;
    std::function<void(ByteReader&)> read;
  } cases[] = {
      {"a byte of none", 0, [](ByteReader& in) { in.U8(); }},
      {"16 bits of one byte", 1, [](ByteReader& in) { in.U16(); }},
      {"32 bits of three bytes", 3, [](ByteReader& in) { in.U32(); }},
      {"32 bits of one byte", 1, [](ByteReader& in) { in.U32(); }},
      {"signed 32 bits of two bytes", 2, [](ByteReader& in) { in.I32(); }},
      {"a skip one past the end", 4, [](ByteReader& in) { in.Skip(5); }},
      {"a skip of the largest count", 4, [](ByteReader& in) { in.Skip(SIZE_MAX); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fill value doesn't matter, since the cases discard what they read; only the length
    // counts.
    const std::vector<std::uint8_t> bytes(c.available, 0x5A);
    ByteReader in(bytes);
    try {
      c.read(in);
      // Reached only when the call returns without throwing; the failure is non-fatal, so the
      // remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Erreur de lecture du flux");
    }
  }
}

}  // namespace
