#pragma once
// Colour values in the layout the program stores and computes with: red in bits 0..7,
// green in bits 8..15, blue in bits 16..23.
#include <cstdint>

namespace kvx {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clCream = 0xF0FBFF;
// The face of the window around the diagram (the label column), as Qt's standard palette
// paints it.
inline constexpr TColor clBtnFace = 0xEFEFEF;

constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

// The same colour as a 32-bit 0xFFRRGGBB pixel.
constexpr std::uint32_t ToPixel(TColor c) {
  return 0xFF000000u | (std::uint32_t{RedOf(c)} << 16) | (std::uint32_t{GreenOf(c)} << 8) |
         BlueOf(c);
}
constexpr TColor FromPixel(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

}  // namespace kvx
