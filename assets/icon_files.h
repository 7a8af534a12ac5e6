// The icon's files: the desktop's PNGs and the Windows program's .ico, compressed by zlib. Another
// zlib version may write other bytes for the same pixels, so the committed files are checked by
// their decoded pixels, not byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assets/leaf_drawing.h"

namespace leaf_art {

// An 8-bit RGBA PNG, every row filtered by the Paeth predictor and deflated at zlib's best.
std::vector<std::uint8_t> EncodePng(const Icon& icon);

// A Windows icon file: icons of 256 pixels as PNG, smaller ones as 32-bit DIBs with their mask.
std::vector<std::uint8_t> EncodeIco(std::span<const Icon> icons);

// Where each file lands under the assets folder.
std::string DesktopIconFileName(int size);  // "icons/<application id>-<size>.png"
inline constexpr char kWindowsIconFileName[] = "icons/quenla.ico";

}  // namespace leaf_art
