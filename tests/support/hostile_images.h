// Image files whose headers claim what their few bytes do not hold: sides whose pixel bytes
// pass 2^32 and wrap to a small count, sides far beyond any decode, zero sides, headers cut
// short. Each is a few KB at most, as a hostile file in a user's folder would be.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// 8-bit (or 16-bit) PNG of the given colour type whose IDAT holds `rows` zero rows.
std::string pngClaiming(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int rows);
// Uncompressed true-colour TGA of bitsPerPixel (24 or 32), with `dataBytes` bytes of pixels.
std::string tgaClaiming(std::uint16_t width, std::uint16_t height, int bitsPerPixel, int dataBytes);
// BMP with the common info header; a negative height is a top-down image.
std::string bmpClaiming(std::int32_t width, std::int32_t height, int bitsPerPixel, int dataBytes);
// Binary PNM: "P6" (RGB) or "P5" (grey), 8 bits per channel.
std::string pnmClaiming(const std::string& magic, std::uint64_t width, std::uint64_t height, int dataBytes);
// 8-bit PCX of that many planes; its data bytes are literals.
std::string pcxClaiming(std::uint16_t width, std::uint16_t height, int planes, int dataBytes);
// Uncompressed 8-bit SGI image of that many channels.
std::string sgiClaiming(std::uint16_t width, std::uint16_t height, int channels, int dataBytes);
// Radiance HDR with flat RGBE pixels.
std::string hdrClaiming(std::uint32_t width, std::uint32_t height, int dataBytes);
// GIF89a whose logical screen has the sides, with frames of its top row.
std::string gifClaiming(std::uint16_t width, std::uint16_t height, int frames = 1);
// RGBA TIFF of that many pages, with one deflated zero row per strip, every strip sharing
// those bytes.
std::string tiffClaiming(std::uint32_t width, std::uint32_t height, int pages = 1);

}  // namespace files
