// TBitmap: a picture read from a Windows BMP file.
//
// Loading checks the headers and keeps the file's bytes (a run-length picture's commands, with
// where the cursor stands every few of them); pixels are decoded only when they are drawn,
// straight into the destination (SampleRow), so a picture crosses a frame once and a frame costs
// what the file holds and the rectangle drawn, whatever size the headers claim.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vcl/bmp/layout.h"
#include "vcl/bmp/run_lengths.h"
#include "vcl/files/file_bytes.h"
#include "vcl/pixel_store.h"
#include "vcl/types.h"

class PictureSource;

class TBitmap {
 public:
  TBitmap();  // empty: no image, 0 by 0
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  TBitmap(TBitmap&&) noexcept;
  TBitmap& operator=(TBitmap&&) noexcept;
  ~TBitmap();

  // Reads a BMP file (see PictureFile) or the same bytes from memory: the headers first, then
  // the pixel data they describe, never a byte past it. On failure the picture is left empty and
  // an Exception (EFOpenError, EInvalidGraphic, EReadError, EOSError) rises; memory the system
  // cannot give is EOSError's not-enough-memory refusal. An empty file, or an empty span, loads as
  // an empty picture.
  void LoadFromFile(const std::string& file_name);
  void LoadFromMemory(std::span<const std::uint8_t> bytes);

  int Width() const;
  int Height() const;
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // Bits per pixel of the stored picture (1, 4, 8, 16, 24 or 32); 0 when empty.
  int BitsPerPixel() const;
  // Whether the pixels are decoded from run-length commands: a row then costs more to find again
  // than to copy from where it was just drawn.
  bool RunLength() const;

  // The colour of pixel (x, y), y counted from the top row. Requires 0 <= x < Width() and
  // 0 <= y < Height().
  TColor Pixel(int x, int y) const;

  // Writes the pixels (columns[k], row) of the given row, for every k, to out[k], as Pixel32.
  // Requires 0 <= row < Height(), every column inside 0..Width()-1 and out.size() >=
  // columns.size(). This is the stretch's inner loop: it decodes straight from the file's bytes.
  // `store` says how the pixels are written (see PixelStore); they are the same either way.
  void SampleRow(int row, std::span<const std::int32_t> columns, std::span<Pixel32> out,
                 PixelStore store = PixelStore::kCached) const;
  // The same for the consecutive columns first_column .. first_column + out.size() - 1, as a
  // picture drawn at its own width samples them: the loops that need no column map are several
  // times faster. Requires those columns inside 0..Width()-1.
  void SampleRun(int row, int first_column, std::span<Pixel32> out,
                 PixelStore store = PixelStore::kCached) const;

 private:
  // Reads the headers, then exactly the pixel data they describe; run-length commands are read in
  // one pass that notes where the cursor stands every few commands.
  void Load(PictureSource& source);
  void Clear() noexcept;

  // The file's rows, or a run-length picture's commands, and the reader's layout of them
  // (vcl/bmp/layout.h).
  FileBytes bytes_;
  RunLengthCommands runs_;
  BmpImage image_;
};
