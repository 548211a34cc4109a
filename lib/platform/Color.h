#pragma once
// The class library's colour: red + green * 256 + blue * 65536 in a signed 32-bit number. System
// colours (the desktop's button face, window text, ...) are negative: 0xFF000000 plus the
// system's colour index; only a window system can tell what they look like.
#include <cstdint>

using TColor = int32_t;

constexpr TColor RGBToColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}

constexpr uint8_t ColorRed(TColor color) { return static_cast<uint8_t>(color & 0xFF); }
constexpr uint8_t ColorGreen(TColor color) { return static_cast<uint8_t>((color >> 8) & 0xFF); }
constexpr uint8_t ColorBlue(TColor color) { return static_cast<uint8_t>((color >> 16) & 0xFF); }

constexpr bool IsSystemColor(TColor color) { return color < 0; }

constexpr TColor clBlack = RGBToColor(0, 0, 0);
constexpr TColor clMaroon = RGBToColor(128, 0, 0);
constexpr TColor clGreen = RGBToColor(0, 128, 0);
constexpr TColor clOlive = RGBToColor(128, 128, 0);
constexpr TColor clNavy = RGBToColor(0, 0, 128);
constexpr TColor clPurple = RGBToColor(128, 0, 128);
constexpr TColor clTeal = RGBToColor(0, 128, 128);
constexpr TColor clGray = RGBToColor(128, 128, 128);
constexpr TColor clSilver = RGBToColor(192, 192, 192);
constexpr TColor clRed = RGBToColor(255, 0, 0);
constexpr TColor clLime = RGBToColor(0, 255, 0);
constexpr TColor clYellow = RGBToColor(255, 255, 0);
constexpr TColor clBlue = RGBToColor(0, 0, 255);
constexpr TColor clFuchsia = RGBToColor(255, 0, 255);
constexpr TColor clAqua = RGBToColor(0, 255, 255);
constexpr TColor clWhite = RGBToColor(255, 255, 255);
constexpr TColor clSkyBlue = RGBToColor(166, 202, 240);

// System colours, numbered by the system's colour index.
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }
constexpr int SystemColorIndex(TColor color) { return static_cast<int>(static_cast<uint32_t>(color) & 0xFFu); }

constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
