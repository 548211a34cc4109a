/*
 * Turns hex texts into 16-bit CRC parameters and passes them, with two switches, to the base
 * library for the count. The constructor applies a preset, so an object is ready at once, and the
 * setters then change single values. One CountCRC reads the stored parameters and the other takes
 * its own; both end in strCountCRC, which reads no member.
 */
#include "CRC16CCITT.h"

#include "TiraxBase.h"

namespace {

// Keeps the last four characters, so "12345" is read as 2345 and the value fits 16 bits.
uint16_t HexParameter(const std::string& text)
{
    const std::string lastFour = text.size() > 4 ? text.substr(text.size() - 4) : text;
    return static_cast<uint16_t>(TiraxBase::StringHexToInt(lastFour));
}

std::string HexText(uint16_t value) { return TiraxBase::IntToHexFixed(value, 4); }

struct PresetValues {
    const char* InitialValue;
    const char* Poly;
    const char* FinalXor;
    bool ReverseDatabits;
    bool ReverseResult;
};

// In the order of TdPreset.
constexpr PresetValues Presets[] = {
    {"FFFF", "1021", "0", false, false},   // pCCITT: CRC-16/CCITT-FALSE
    {"0", "8005", "0", true, true},        // pCRC16
    {"FFFF", "1021", "0", true, true},     // pRADIO_MODEM: CRC-16/MCRF4XX
    {"FFFF", "1021", "FFFF", true, true},  // pTIRAX: CRC-16/X-25
};

} // namespace

TCRC16CCITT::TCRC16CCITT() { vSetPreset(pTIRAX); }

void TCRC16CCITT::vSetPreset(TdPreset preset)
{
    // Presets has four rows, indexed by the enumerator's value; a cast number above 3 would read
    // past them.
    if (preset > pTIRAX)
        preset = pTIRAX;
    FPreset = preset;
    const PresetValues& values = Presets[preset];
    // The values go through the text setters, so "0" is stored as 0 and shown as "0000".
    vSetInitialValue(values.InitialValue);
    vSetPoly(values.Poly);
    vSetFinalXor(values.FinalXor);
    SetReverseDatabits(values.ReverseDatabits);
    SetReverseResult(values.ReverseResult);
}

std::string TCRC16CCITT::strGetInitialValue() const { return HexText(FInitialValue); }
std::string TCRC16CCITT::strGetPoly() const { return HexText(FPoly); }
std::string TCRC16CCITT::strGetFinalXor() const { return HexText(FFinalXor); }

void TCRC16CCITT::vSetInitialValue(const std::string& text) { FInitialValue = HexParameter(text); }
void TCRC16CCITT::vSetPoly(const std::string& text) { FPoly = HexParameter(text); }
void TCRC16CCITT::vSetFinalXor(const std::string& text) { FFinalXor = HexParameter(text); }

std::string TCRC16CCITT::CountCRC(const std::string& data) const
{
    return strCountCRC(data, FInitialValue, FPoly, FReverseDatabits, FReverseResult, FFinalXor);
}

std::string TCRC16CCITT::CountCRC(const std::string& data, uint16_t initialValue, uint16_t polynomial,
                                  bool reverseDatabits, bool reverseResult, uint16_t finalXor) const
{
    return strCountCRC(data, initialValue, polynomial, reverseDatabits, reverseResult, finalXor);
}

std::string TCRC16CCITT::strCountCRC(const std::string& data, uint16_t initialValue, uint16_t polynomial,
                                     bool reverseDatabits, bool reverseResult, uint16_t finalXor) const
{
    // The base call takes the result switch before the data switch, the opposite of this method's
    // order.
    return TiraxBase::strCountCRC(data, initialValue, polynomial, reverseResult ? 1 : 0, reverseDatabits ? 1 : 0,
                                  finalXor);
}
