/*
 * Reads the BMP headers field by field in stored order, since the structs may hold padding the
 * file lacks: the file header is 14 bytes, with a 32-bit size right after a 16-bit type. The
 * longer headers build on the shorter readers.
 */
#include "vcl/bmp/file_headers.h"

BmpFileHeader ReadFileHeader(ByteReader& in) {
  BmpFileHeader h;
  h.type = in.U16();
  h.size = in.U32();
  h.reserved1 = in.U16();
  h.reserved2 = in.U16();
  h.off_bits = in.U32();
  return h;
}

BmpCoreHeader ReadCoreHeader(ByteReader& in) {
  BmpCoreHeader h;
  h.size = in.U32();
  // Both sizes are unsigned 16-bit, so a core header can never give a negative, top-down height.
  h.width = in.U16();
  h.height = in.U16();
  h.planes = in.U16();
  h.bit_count = in.U16();
  return h;
}

BmpInfoHeader ReadInfoHeader(ByteReader& in) {
  BmpInfoHeader h;
  h.size = in.U32();
  h.width = in.I32();
  h.height = in.I32();
  h.planes = in.U16();
  h.bit_count = in.U16();
  h.compression = in.U32();
  h.size_image = in.U32();
  h.x_pels_per_meter = in.I32();
  h.y_pels_per_meter = in.I32();
  h.clr_used = in.U32();
  h.clr_important = in.U32();
  return h;
}

BmpV4Header ReadV4Header(ByteReader& in) {
  BmpV4Header h;
  // Consumes the first 40 bytes, size field included, which leaves the reader at the red mask.
  h.info = ReadInfoHeader(in);
  h.red_mask = in.U32();
  h.green_mask = in.U32();
  h.blue_mask = in.U32();
  h.alpha_mask = in.U32();
  h.cs_type = in.U32();
  for (auto& e : h.endpoints) e = in.I32();
  h.gamma_red = in.U32();
  h.gamma_green = in.U32();
  h.gamma_blue = in.U32();
  return h;
}

BmpV5Header ReadV5Header(ByteReader& in) {
  BmpV5Header h;
  h.v4 = ReadV4Header(in);
  h.intent = in.U32();
  h.profile_data = in.U32();
  h.profile_size = in.U32();
  h.reserved = in.U32();
  return h;
}
