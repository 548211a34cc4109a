#pragma once
// CRC-16 of texts with settable parameters, given as four upper-case hex digits. The parameters
// are kept as hex texts and switches, and four presets fill them in one step. The computation is
// the base library's engine, which always works with polynomial 0x1021: the polynomial is kept
// and shown, but changes no result (so the "8005" of pCRC16 still gives the KERMIT value).
#include <cstdint>
#include <string>

enum TdPreset : uint8_t { pCCITT, pCRC16, pRADIO_MODEM, pTIRAX };

class TCRC16CCITT {
public:
    TCRC16CCITT();

    TdPreset GetPreset() const { return FPreset; }
    // Stores the preset and sets the five parameters; a value outside the four counts as pTIRAX.
    void vSetPreset(TdPreset preset);

    // Exactly four upper-case hex digits.
    std::string strGetInitialValue() const;
    std::string strGetPoly() const;
    std::string strGetFinalXor() const;
    // The last four characters of the text are read as hex; a text that is not hex raises the
    // base library's "Invalid HexString" Exception and keeps the stored value. The preset stays.
    void vSetInitialValue(const std::string& text);
    void vSetPoly(const std::string& text);
    void vSetFinalXor(const std::string& text);

    bool GetReverseDatabits() const { return FReverseDatabits; }
    void SetReverseDatabits(bool reverse) { FReverseDatabits = reverse; }
    bool GetReverseResult() const { return FReverseResult; }
    void SetReverseResult(bool reverse) { FReverseResult = reverse; }

    // The CRC of the text's bytes with the component's parameters.
    std::string CountCRC(const std::string& data) const;
    // The CRC with the given parameters instead of the component's.
    std::string CountCRC(const std::string& data, uint16_t initialValue, uint16_t polynomial, bool reverseDatabits,
                         bool reverseResult, uint16_t finalXor) const;
    std::string strCountCRC(const std::string& data, uint16_t initialValue, uint16_t polynomial,
                            bool reverseDatabits, bool reverseResult, uint16_t finalXor) const;

private:
    TdPreset FPreset = pTIRAX;
    uint16_t FInitialValue = 0;
    uint16_t FPoly = 0;
    uint16_t FFinalXor = 0;
    bool FReverseDatabits = false;
    bool FReverseResult = false;
};
