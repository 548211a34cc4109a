#pragma once
// One modem parameter as it travels in SETVAL and VALUE frames: the length byte, the identifier
// and the value bytes, with the conversions between those bytes and the texts the user sees.
// The identifier table says, for each identifier, its value type, name and choices.
//
// Checks never raise: each leaves its verdict in the status, and a value that cannot be read
// gives an empty text. SetValue raises only for a text it cannot turn into a record at all.
#include "StringList.h"
#include "ValueTypes.h"

#include <cstdint>
#include <memory>
#include <string>

struct TValueReading;

// What the identifier table says of one identifier, as the conversions need it.
struct TKYVParameterKind {
    uint16_t id = 0xFFFF;
    bool defined = false;
    bool writeOnly = false;
    TKYVValueType type = vtNONE;
    std::string name;
    TStringList choiceDescriptions;
    TStringList choiceValues;
};

enum TKYVParameterStatus : uint8_t {
    psNoError = 0,
    psUnknownID = 1,
    psIncorrectLength = 2,
    psInvalidValue = 3,
    psUnknownError = 4,
};

class TKYVParameter {
public:
    // The largest value a record holds: the length byte counts the value and the identifier.
    static constexpr int MaxValueLength = 253;

    // Status 0, identifier 0xFFFF, an empty value.
    TKYVParameter() = default;
    TKYVParameter(const TKYVParameter& other);
    // Copies through the wire form.
    TKYVParameter& operator=(const TKYVParameter& other);

    // Record bytes: length byte, identifier, value. Fewer than 3 bytes leave the record as it was.
    void SetWireData(const std::string& record);
    std::string GetWireData() const;

    // Status 1 when the identifier table has no such identifier.
    void SetID(uint16_t id);
    uint16_t GetID() const;
    // "g.n" with the point as second character; the group is 1 when not a number, the number
    // 4095; any other text gives identifier 0.
    void SetIDText(const std::string& text);
    std::string GetIDText() const;

    void SetLengthByte(uint8_t lengthByte);
    uint8_t GetLengthByte() const;
    // Status 2 and nothing changed for more than MaxValueLength bytes.
    void SetValueLength(int length);
    int GetValueLength() const;
    // Status 2 and nothing changed for more than MaxValueLength bytes; else also checks the length.
    void SetRawValue(const std::string& value);
    std::string GetRawValue() const;

    uint8_t GetStatus() const { return Status; }
    // "No Error", "Unknown ID", "Incorrect Length", "Invalid Value", "Unknown Error".
    std::string GetStatusText() const;

    TKYVValueType GetType();
    // Writable and not readable by the identifier table: a command of the modem, which it
    // answers with a stream of VALUE frames. False for an identifier the table does not define.
    bool IsWriteOnly() const;
    // "Unknown ID" for an identifier the table does not define.
    std::string GetName();
    std::string GetTypeName();
    // The value length against the type's valid length and against the bytes held.
    bool IsValidLength();
    // "Parameter ID: g.n Name: ... Value: ...".
    std::string GetText();
    // The number the views and the route calculation read (RSSI, tenths of volts, choice values).
    double GetValueAsFloat();

    // Takes the choice lists of the identifier: the identifier file's choices, else the built-in
    // ones, else False/True for a BOOLEAN.
    void UpdateChoices();
    // The lists as the parameter last took them (by UpdateChoices or any conversion): shared by
    // every parameter of the identifier, valid while this parameter keeps its identifier and
    // the identifier table stays as it is. Empty before the first.
    const TStringList& GetChoiceDescriptions() const;
    const TStringList& GetChoiceValues() const;
    // The description of a choice value text; other texts unchanged. Letter case is ignored.
    std::string GetChoiceText(const std::string& valueText);
    // The value text of a choice description; other texts unchanged. Letter case is ignored.
    std::string ChoiceValueOf(const std::string& text);

    // The value as text by the value type, passed through the choices; empty when unusable.
    std::string GetValue();
    // Text to value bytes by the value type. Unreadable texts give the type's fallback bytes;
    // raises Exception when the result does not fit the record (a value over MaxValueLength
    // bytes, more than 16 source-route hops, a filter name over 32 bytes, more than 10 filter
    // lines) and for unreadable numbers of a virtual route and of packet filter names and headers.
    void SetValue(const std::string& text);
    // Whether SetValue takes the text exactly, without a fallback or a cut: a number within the
    // type's range, one of the choices where the parameter has any, a value that fits its type.
    // It is SetValue's own reading run without storing, so whatever passes sets the bytes it
    // names, and a text GetValue gave passes and sets the same bytes again, except where the text
    // form cannot carry a value back: identifier list groups above 9, an ACCESS 1 level above 9,
    // a calibration index given twice with two values, a value that is none of the choices.
    // When not, problem (if given) says why. Never raises.
    bool IsExactValueText(const std::string& text, std::string* problem = nullptr);
    // For a parameter of a number type (8, 16 or 32 bits, signed or not): whether the text (a
    // choice's description standing for its value) is an integer the type holds, where SetValue
    // would take 0 or a fallback instead. True for every other type: their texts are not judged
    // here. When not, problem (if given) says why. Never raises.
    bool IsNumberOfItsType(const std::string& text, std::string* problem = nullptr);

private:
    uint8_t Status = psNoError;
    uint8_t LengthByte = 2;
    uint16_t Id = 0xFFFF;
    std::string Value;
    // What the identifier table says of Id, looked up once per identifier and table rather than
    // at every conversion: a large system file converts millions of values.
    std::shared_ptr<const TKYVParameterKind> Kind;
    uint64_t KindGeneration = 0;

    bool IsKindCurrent() const;
    // The kind of Id, taken again (and kept) when the identifier or the table changed.
    const TKYVParameterKind& GetKind();
    // The same for the const readers, which keep nothing: they may run on several threads at once.
    template <class Read> auto ReadKind(const Read& read) const;
    bool IsDefinedId() const;
    // The value type without touching the status; vtNONE for an undefined identifier.
    TKYVValueType LookUpType() const;
    // Raises when the bytes do not fit the record.
    void StoreValue(const std::string& bytes);
    // The value bytes of a text by the type and choices; reading notes where the text was not
    // taken as it stands. Raises where SetValue does, except for the record's size.
    std::string ReadValueText(const std::string& text, TValueReading& reading);
    std::string TextToValue(TKYVValueType type, const std::string& text, TValueReading& reading);
    std::string TextToDiagnostics(const std::string& text, TValueReading& reading);
    std::string DiagnosticsToText();
};
