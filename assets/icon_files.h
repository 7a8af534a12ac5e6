// The icon's files, written byte for byte the same on every machine: no compression library
// is involved, so no library version can change a byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assets/leaf_drawing.h"

namespace leaf_art {

// The application id: the desktop entry's and the metainfo's file names, the icon's name and
// the window's class.
inline constexpr char kApplicationId[] = "org.quenla.Quenla";

// An 8-bit RGBA PNG whose pixels are deflate's stored (uncompressed) blocks.
std::vector<std::uint8_t> EncodePng(const Icon& icon);

// A Windows icon file: icons of 256 pixels as PNG, smaller ones as 32-bit DIBs with their mask.
std::vector<std::uint8_t> EncodeIco(std::span<const Icon> icons);

// The CRC-32 of PNG chunks and zip files (reflected 0xEDB88320).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Where each file lands under the assets folder.
std::string DesktopIconFileName(int size);  // "icons/org.quenla.Quenla-<size>.png"
inline constexpr char kWindowsIconFileName[] = "icons/quenla.ico";

}  // namespace leaf_art
