#pragma once
// The Filter page of the filter editor as texts: how a filter is shown in the page's edits and
// how the edits, the six action boxes and the lines of the field frame are read back into a
// filter. Reading checks every field before anything changes, so a refused page leaves the filter
// as it was; the message names the field. Plain C++, no window.
#include "KYVFilter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The attribute bits of the action boxes "RX", "TX", "FastRX", "FastTX", "SendTo", "Continue".
inline constexpr std::array<uint16_t, 6> kFilterActionBits{0x0002, 0x0004, 0x0010, 0x0020, 0x0100, 0x0200};
// Extension on: set by a store when any extension byte is not 0.
inline constexpr uint16_t kExtensionOnBit = 0x8000;
// Positions are one byte, so the ruler never needs more columns than the last position plus two.
inline constexpr int kMaxFramePosition = 255;
inline constexpr int kMaxVisibleLength = kMaxFramePosition + 2;

struct TFilterPageTexts {
    std::string Id = "0";
    std::string Name;
    std::string MaxLen = "0";
    std::string LengthOffset = "0";
    std::string EndCharCount = "0";
    std::string EndChars = "\\00\\00\\00\\00";
    std::string DiscardFromStart = "0";
    std::string Extension = "\\00\\00\\00\\00\\00\\00\\00\\00\\00";
    std::string Discard = "0";
    std::string SendTo = "0";
    std::array<bool, kFilterActionBits.size()> Actions{};
};

// What a store of the page writes besides the texts: the lines of the blocks in use and the
// frame length the ruler gives.
struct TFilterPageFrame {
    std::vector<TKYVFilterLine> Lines;
    int32_t FrameLength = 11;
};

// The page's texts for the filter.
TFilterPageTexts FilterPageTexts(const TKYVFilter& filter);
// "\" and two upper-case hex digits for each of the filter's first count stored end characters.
std::string EndCharsText(const TKYVFilter& filter, int count);
// "\" and two upper-case hex digits per byte.
std::string EscapedBytesText(const uint8_t* bytes, size_t count);

// The filter the page describes, built on base: attribute bits other than the six boxes' and
// extension on keep base's values; everything else comes from the page. Raises Exception naming
// the first field that is not a number in its range or not hexadecimal.
TKYVFilter ReadFilterPage(const TFilterPageTexts& texts, const TFilterPageFrame& frame, const TKYVFilter& base);

// The line of a field block: empty when the block is not in use; a start block's caption after
// its seventh character is one hex byte ("3a") or a range ("00-FF"). Raises the core library's
// hex error for a value text that is no hex.
TKYVFilterLine FieldBlockLine(const std::string& typeName, bool inUse, int position, const std::string& caption);
// "Start%d:%02X" for one value, "Start%d:%02X-%02X" otherwise.
std::string StartBlockCaption(const TKYVFilterLine& line);
// True for the answers a start block takes: two characters, or five with '-' in the middle.
bool IsStartValueText(const std::string& text);

// The name a file gets when its page is stored: "abc", "abc.txt" and "abc.XML" become "abc.xml".
std::string FilterFileNameWithXml(const std::string& name);
