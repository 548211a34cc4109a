/*
 * Implements the records of the identifier file and the conversion between 16-bit identifiers and
 * their "level.number" text. A definition gets its type through SetType, which passes it to the
 * choice list, and AddChoise then stamps it on each new choice. Getters with an index give an
 * empty result where GetChoise finds nothing. The file header fills itself from an XML element and
 * falls back to defaults line by line.
 */
#include "VarovUzaValue.h"

#include "SysUtils.h"
#include "TiraxBase.h"
#include "XMLFile.h"

#include <ctime>

namespace {

// All 16 bits set; IdentifierToString writes it as "15.4095".
constexpr uint16_t kNoIdentifier = 0xFFFF;

// The user's short date format, as the header's creation date defaults to it.
std::string TodayShortDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    // %x follows the program's current C locale, so the form of the date changes with setlocale.
    std::strftime(text, sizeof text, "%x", &local);
    return text;
}

} // namespace

uint16_t StringToIdentifier(const std::string& text)
{
    const size_t point = text.find('.');
    // The shortest text accepted has three characters, such as "1.5". A text without a point fails
    // too, since npos is neither 1 nor 2.
    if (text.size() <= 2 || (point != 1 && point != 2))
        return kNoIdentifier;
    const int32_t level = StrToInt(text.substr(0, point));
    const int32_t number = StrToInt(text.substr(point + 1));
    // "10.20" gives 10 * 4096 + 20 = 40980, which is 0xA014.
    return static_cast<uint16_t>((static_cast<uint32_t>(level) << 12) + static_cast<uint32_t>(number));
}

bool TryReadIdentifier(const std::string& text, uint16_t& id)
{
    // Reads the digits from first up to, but not including, end. It fails on an empty part, on any
    // character that is no digit and on a value above most.
    const auto number = [&text](size_t first, size_t end, unsigned most, unsigned& value) {
        // At most four digits keeps the value within 9999, so the sum below cannot overflow.
        if (first == end || end - first > 4)
            return false;
        value = 0;
        for (size_t i = first; i < end; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return value <= most;
    };
    const size_t point = text.find('.');
    unsigned level = 0;
    unsigned index = 0;
    // The missing point is tested first, so the later calls work with a real position. "16.0"
    // fails on the level, "1.4096" on the number, and "1.2.3" on its second point.
    if (point == std::string::npos || !number(0, point, 15, level) || !number(point + 1, text.size(), 4095, index))
        return false;
    // The number fits in the lower 12 bits after the check, so it cannot run into the level. The
    // caller's id is written only once both parts have passed.
    id = static_cast<uint16_t>((level << 12) | index);
    return true;
}

std::string IdentifierToString(uint16_t id)
{
    return IntToStr(GetIdentifierGroup(id)) + "." + IntToStr(id & 0x0FFF);
}

int GetIdentifierGroup(uint16_t id)
{
    return (id >> 12) & 15;
}

TVarovUzaStaticChoises::TVarovUzaStaticChoises()
    : Choises("TVarovUzaStaticChoises::Choises")
{
}

void TVarovUzaStaticChoises::AddChoise(const std::string& value, const std::string& description)
{
    auto* choice = new TVarovUzaStaticChoise;
    // Takes the type the list has now; a later SetType on the definition changes it again.
    choice->Type = Type;
    choice->Description = TValueString(description);
    // Only the value is decoded; the description above is stored as it was given.
    choice->Value = TValueString(TiraxBase::DecodeEscapedText(value));
    Choises.strAdd(choice, "");
}

TVarovUzaStaticChoise* TVarovUzaStaticChoises::GetChoise(uint32_t index) const
{
    return Choises.pGetAt(index);
}

TValueString TVarovUzaStaticChoises::GetDescription(uint32_t index) const
{
    const TVarovUzaStaticChoise* choice = GetChoise(index);
    return choice ? choice->Description : TValueString();
}

TValueString TVarovUzaStaticChoises::GetValue(uint32_t index) const
{
    const TVarovUzaStaticChoise* choice = GetChoise(index);
    return choice ? choice->Value : TValueString();
}

void TVarovUzaStaticChoises::Clear()
{
    Choises.vClear();
}

std::string ChoiseDescriptionText(const TVarovUzaStaticChoises& choices, uint32_t index)
{
    return choices.GetDescription(index).strGetString();
}

TVarovUzaValue::TVarovUzaValue(uint16_t id)
    : IdText(IdentifierToString(id)), Id(id)
{
}

void TVarovUzaValue::SetType(uint8_t type)
{
    // The number is not checked against the table. One beyond it is kept, and then has an empty
    // ValueTypeName and no valid length.
    Type = static_cast<TKYVValueType>(type);
    StaticChoises.Type = Type;
    for (uint32_t i = 0; i < StaticChoises.Choises.u32GetCount(); ++i)
        StaticChoises.Choises.pGetAt(i)->Type = Type;
}

void TVarovUzaValue::SetTypeByName(const std::string& typeName)
{
    SetType(ValueTypeFromName(typeName));
}

uint16_t TVarovUzaValue::GetId() const
{
    // Worked out from the text on each call, so the result follows IdText and not the Id field if
    // the two are made to differ.
    return StringToIdentifier(IdText);
}

std::string TVarovUzaValue::GetIdText() const
{
    return IdText;
}

void TVarovUzaValue::SetDescription(const std::string& description)
{
    Name = description;
}

std::string TVarovUzaValue::GetDescription() const
{
    return Name;
}

void TVarovUzaValue::AddChoise(const std::string& value, const std::string& description)
{
    StaticChoises.AddChoise(value, description);
}

uint32_t TVarovUzaValue::GetChoiseCount() const
{
    return StaticChoises.Choises.u32GetCount();
}

TVarovUzaError::TVarovUzaError(const std::string& value, const std::string& text)
    : Text(text), Value(value)
{
}

TVarovUzaFileInfo::TVarovUzaFileInfo()
    : Version("v0.00"), CreationDate(TodayShortDate()), IdCount("0"), ErrorCount("0")
{
}

std::string TVarovUzaFileInfo::GetVersion() const
{
    return Version;
}

void TVarovUzaFileInfo::Read(TXMLNode* node)
{
    // Fresh defaults, so a line missing from the element resets its field instead of keeping the
    // value of an earlier Read. A missing creation date becomes today's date.
    const TVarovUzaFileInfo defaults;
    Version = node->strGetAttribute(VUZ_VERSION, defaults.Version);
    CreationDate = node->strGetAttribute(VUZ_CREATION_DATE, defaults.CreationDate);
    ModificationDate = node->strGetAttribute(VUZ_MODIFICATION_DATE, defaults.ModificationDate);
    IdCount = node->strGetAttribute(VUZ_KYV_ID_COUNT, defaults.IdCount);
    ErrorCount = node->strGetAttribute(VUZ_KYV_ERROR_COUNT, defaults.ErrorCount);
}
