#pragma once
// Records of the identifier file VarovUZA.ID: one parameter definition with its value choices, one
// error code definition and the file header; and the text form "group.number" of an identifier.
#include "DynamicList.h"
#include "ValueString.h"
#include "ValueTypes.h"

#include <cstdint>
#include <string>

class TXMLNode;

// Element and value line names of the identifier file.
inline constexpr char VUZ_FILE_INFO[] = "FILE_INFO";
inline constexpr char VUZ_VERSION[] = "VERSION";
inline constexpr char VUZ_CREATION_DATE[] = "CREATION_DATE";
inline constexpr char VUZ_MODIFICATION_DATE[] = "MODIFICATION_DATE";
inline constexpr char VUZ_KYV_ID_COUNT[] = "KYV_ID_COUNT";
inline constexpr char VUZ_KYV_ERROR_COUNT[] = "KYV_ERROR_COUNT";
inline constexpr char VUZ_KYV_ID_LIST[] = "KYV_ID_LIST";
inline constexpr char VUZ_KYV_ID[] = "KYV_ID";
inline constexpr char VUZ_KYV_DESCRIPTION[] = "KYV_DESCRIPTION";
inline constexpr char VUZ_KYV_TYPE[] = "KYV_TYPE";
inline constexpr char VUZ_KYV_READABLE[] = "KYV_READABLE";
inline constexpr char VUZ_KYV_WRITABLE[] = "KYV_WRITABLE";
inline constexpr char VUZ_VALUE_TYPE[] = "VALUE_TYPE";
inline constexpr char VUZ_STATIC_CHOISES[] = "STATIC_CHOISES";
inline constexpr char VUZ_STATIC_VALUES[] = "STATIC_VALUES";
inline constexpr char VUZ_STATIC_DESCRIPTIONS[] = "STATIC_DESCRIPTIONS";
inline constexpr char VUZ_KYV_ERROR_LIST[] = "KYV_ERROR_LIST";
inline constexpr char VUZ_KYV_ERROR[] = "KYV_ERROR";
inline constexpr char VUZ_VALUE[] = "VALUE";
inline constexpr char VUZ_DESCRIPTION[] = "DESCRIPTION";
inline constexpr char VUZ_VALUE_DESCRIPTION[] = "VALUE_DESCRIPTION";
// Reserved by the format for command definitions; nothing reads them yet.
inline constexpr char VUZ_COMMAND[] = "COMMAND";
inline constexpr char VUZ_COMMAND_NAME[] = "COMMAND_NAME";
inline constexpr char VUZ_COMMAND_PARAMETERS[] = "COMMAND_PARAMETERS";

// "level.number" (level 1 or 2 characters) to the 16-bit identifier, level << 12 plus number, kept
// in 16 bits without a range check; 0xFFFF for a text of another shape. A part that is not an
// integer raises EConvertError.
uint16_t StringToIdentifier(const std::string& text);
// The identifier of a text IdentifierToString gives: decimal level 0-15, ".", decimal number
// 0-4095; false (and id unchanged) for any other text, "1000000.1000000" and "" among them.
bool TryReadIdentifier(const std::string& text, uint16_t& id);
// Decimal level (upper 4 bits), ".", decimal number (lower 12 bits): 0x1005 is "1.5".
std::string IdentifierToString(uint16_t id);
// The level: upper 4 bits of the identifier.
int GetIdentifierGroup(uint16_t id);

// One fixed value choice of a parameter.
class TVarovUzaStaticChoise {
public:
    TKYVValueType Type = vtNONE;
    TValueString Description; // shown text, as bytes
    TValueString Value;       // value bytes
};

using TVarovUzaStaticChoisesList = TDynamicList<TVarovUzaStaticChoise>;

// The choices of one definition; every choice takes the list's Type.
class TVarovUzaStaticChoises {
public:
    TVarovUzaStaticChoises();
    TVarovUzaStaticChoises(const TVarovUzaStaticChoises&) = delete;
    TVarovUzaStaticChoises& operator=(const TVarovUzaStaticChoises&) = delete;

    // Appends a choice; value is backslash-hex escaped text ("\00\05" gives the bytes 00 05).
    void AddChoise(const std::string& value, const std::string& description);
    // Null when the index is out of range.
    TVarovUzaStaticChoise* GetChoise(uint32_t index) const;
    // Copies; empty when the index is out of range.
    TValueString GetDescription(uint32_t index) const;
    TValueString GetValue(uint32_t index) const;
    void Clear();

    TVarovUzaStaticChoisesList Choises;
    TKYVValueType Type = vtNONE;
};

// The description of the choice at index as text; empty when out of range.
std::string ChoiseDescriptionText(const TVarovUzaStaticChoises& choices, uint32_t index);

// One parameter definition.
class TVarovUzaValue {
public:
    explicit TVarovUzaValue(uint16_t id);
    TVarovUzaValue(const TVarovUzaValue&) = delete;
    TVarovUzaValue& operator=(const TVarovUzaValue&) = delete;

    // Sets the type of the definition, of its choice list and of every choice already in it.
    void SetType(uint8_t type);
    // A name the value type table does not know gives vtNONE.
    void SetTypeByName(const std::string& typeName);
    uint16_t GetId() const;
    std::string GetIdText() const;
    void SetDescription(const std::string& description);
    std::string GetDescription() const;
    void AddChoise(const std::string& value, const std::string& description);
    uint32_t GetChoiseCount() const;

    TVarovUzaStaticChoises StaticChoises;
    TKYVValueType Type = vtNONE;
    uint8_t Kind = ckDYNAMIC; // read from the file, used by no lookup
    std::string IdText;
    std::string Name;
    uint16_t Id;
    bool Readable = false;
    bool Writable = false;
};

// One error code definition of the file (informational: shown texts come from ErrorCodeToString).
class TVarovUzaError {
public:
    // text is the value description followed directly by the description.
    TVarovUzaError(const std::string& value, const std::string& text);

    TValueString Text;
    TValueString Value; // the value text's bytes, not decoded
};

// The file header. The counts are texts and are never checked against the content.
class TVarovUzaFileInfo {
public:
    TVarovUzaFileInfo();

    std::string GetVersion() const;
    // Each field from its value line of the element, or its default.
    void Read(TXMLNode* node);

    std::string Version;
    std::string CreationDate;
    std::string ModificationDate;
    std::string IdCount;
    std::string ErrorCount;
};
