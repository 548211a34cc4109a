/*
 * Holds a modem parameter's record bytes and answers questions about its identifier from the
 * identifier table. What the table says is built once per identifier into an unchanging kind,
 * shared through a process-wide cache that belongs to one table generation, and a parameter keeps
 * a pointer to its own kind. Non-const methods refresh that pointer and may rewrite the status, so
 * a verdict has to be read before the next conversion replaces it. Const readers look the kind up
 * without storing anything.
 */
#include "KYVParameter.h"

#include "KYVIdentifiers.h"
#include "KYVParameterText.h"
#include "KyvTools.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The group takes the top four bits and the number the low twelve, so 1.80 is 0x1050. A number
// above 4095 would run into the group bits.
constexpr uint16_t Identifier(int group, int number) { return static_cast<uint16_t>((group << 12) | number); }

// Parameters whose value counts tenths.
constexpr std::array<uint16_t, 4> kTenthsIds = {SupplyVoltageId, Identifier(1, 80), Identifier(1, 81),
                                                Identifier(1, 108)};

// Indexed by TKYVParameterStatus, so the order here must follow that enum.
const char* const kStatusTexts[] = {"No Error", "Unknown ID", "Incorrect Length", "Invalid Value", "Unknown Error"};

// One choice list shared by several identifiers. Descriptions and values pair up by position, so
// both need the same count; a description without a value at its index is passed through
// unconverted.
struct BuiltInChoices {
    std::vector<uint16_t> ids;
    std::vector<std::string> descriptions;
    const char* values; // comma text
};

// Choices of parameters whose identifier file entry gives none.
const std::vector<BuiltInChoices>& BuiltInChoiceTable()
{
    // Built on first use and never changed afterwards, which keeps the pointers FindBuiltInChoices
    // hands out valid.
    static const std::vector<BuiltInChoices> table = {
        {{Identifier(1, 260)}, {"Single Channel", "Dual Channel", "Reverse Dual Channel"}, "0,1,2"},
        {{Identifier(1, 269), Identifier(1, 270), Identifier(1, 273), Identifier(1, 384), Identifier(1, 386),
          Identifier(1, 388), Identifier(1, 390), Identifier(1, 392), Identifier(1, 393), Identifier(1, 408),
          Identifier(1, 519), Identifier(1, 527), Identifier(1, 775), Identifier(1, 3077), Identifier(1, 3079),
          Identifier(1, 3080), Identifier(9, 3074), Identifier(9, 3075), Identifier(9, 3076)},
         {"OFF", "ON"},
         "0,1"},
        {{Identifier(1, 271)}, {"TX Priority", "RX Priority", "Collision Avoidance"}, "0,1,2"},
        {{Identifier(1, 275)},
         {"OFF", "CRC-16 & Partial Frame Receiving", "CRC-16 & Full Frame Receiving"},
         "0,1,2"},
        {{Identifier(1, 305)}, {"Restart", "Continue", "Restore", "Random", "Syncronisation"}, "0,1,2,3,4"},
        {{Identifier(1, 394)},
         {"OFF", "ON", "Primary redundancy repeater", "Secondary redundancy repeater"},
         "0,1,2,3"},
        {{Identifier(1, 396)},
         {"User defined", "IEC60870-5-101", "RP570/571", "Profibus", "ModBus ASCII", "ModBus RTU", "PPP",
          "NMEA 0183", "OFF"},
         "0,1,2,3,4,5,6,7,8"},
        {{Identifier(1, 399)}, {"OFF", "Source Routing", "Virtual Routing"}, "0,1,2"},
        {{Identifier(1, 409)},
         {"Basic - RX Priority", "Basic - Repeater", "Basic - Repeater", "Advanced - Master", "Advanced - Slave"},
         "0,1,2,3,4"},
        {{Identifier(1, 512), Identifier(1, 520)}, {"OFF", "Data", "KYV", "Back-to-Back connection"}, "0,1,2,3"},
        {{Identifier(1, 513)}, {"RS-232"}, "0"},
        {{Identifier(1, 514), Identifier(1, 522)},
         {"300 bps", "600 bps", "1200 bps", "2400 bps", "4800 bps", "9600 bps", "19200 bps", "38400 bps"},
         "0,1,2,3,4,5,6,7"},
        {{Identifier(1, 515), Identifier(1, 523)}, {"7", "8"}, "0,1"},
        {{Identifier(1, 516), Identifier(1, 524)}, {"None", "Even", "Odd"}, "0,1,2"},
        {{Identifier(1, 517), Identifier(1, 525)}, {"1", "2"}, "0,1"},
        {{Identifier(1, 521)}, {"RS-232", "RS-485", "RS-422"}, "0,1,2"},
        {{Identifier(1, 528)}, {"Clear to send", "TX buffer state", "RSSI Threshold", "Always ON"}, "0,1,2,3"},
        {{Identifier(1, 529)}, {"Ignored", "Flow Control", "Reception Control"}, "0,1,2"},
        {{Identifier(1, 530)}, {"RSSI threshold", "Data on channel", "Always on"}, "0,1,2"},
        {{Identifier(1, 640)}, {"OFF", "ON", "Extended", "Extended with QZ-Prog"}, "0,1,2,3"},
        {{Identifier(1, 641)}, {"Normal", "Read-only"}, "0,1"},
        {{Identifier(1, 3072), Identifier(1, 3078), Identifier(1, 3081), Identifier(1, 3082), Identifier(5, 3072),
          Identifier(9, 3072), Identifier(9, 3073), Identifier(9, 3084)},
         {"False", "True"},
         "0,1"},
        {{Identifier(5, 289)}, {"Automatic", "TC4k", "TC8"}, "0,1,2"},
    };
    return table;
}

// The first entry that names the identifier wins. The linear search is run only while a kind is
// being built, not at each conversion.
const BuiltInChoices* FindBuiltInChoices(uint16_t id)
{
    for (const BuiltInChoices& entry : BuiltInChoiceTable())
        if (std::find(entry.ids.begin(), entry.ids.end(), id) != entry.ids.end())
            return &entry;
    return nullptr;
}

// The table gives the default record (id 0xFFFF, empty name) for an identifier it does not define.
bool IsDefined(const _KyvParameterInfo& info, uint16_t id)
{
    return info.id == id && (id != 0xFFFF || info.name[0] != '\0');
}

} // namespace

namespace {

// Gathers the table's answer for one identifier. The built-in list is tried before the False/True
// pair, so a BOOLEAN listed there with OFF and ON shows those words. It is also tried for an
// identifier the table does not define.
std::shared_ptr<const TKYVParameterKind> BuildKind(uint16_t id)
{
    auto kind = std::make_shared<TKYVParameterKind>();
    const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfo(id);
    kind->id = id;
    kind->defined = IsDefined(info, id);
    // The flags count only for a defined identifier; those of the default record say nothing about
    // this one.
    kind->writeOnly = kind->defined && info.writable && !info.readable;
    kind->type = kind->defined ? info.type : vtNONE;
    kind->name = info.name;
    const StringPairVector fileChoices = TKYVIdentifiers::GetIdChoices(id);
    if (!fileChoices.empty()) {
        // Both lists grow together, so a description and its value share one index.
        for (const auto& [description, value] : fileChoices) {
            kind->choiceDescriptions.Add(description);
            kind->choiceValues.Add(value);
        }
    } else if (const BuiltInChoices* builtIn = FindBuiltInChoices(id)) {
        for (const std::string& description : builtIn->descriptions)
            kind->choiceDescriptions.Add(description);
        kind->choiceValues.SetCommaText(builtIn->values);
    } else if (kind->type == vtBOOLEAN) {
        kind->choiceDescriptions.Add("False");
        kind->choiceDescriptions.Add("True");
        kind->choiceValues.SetCommaText("0,1");
    }
    return kind;
}

// The kinds of the identifiers looked up so far, for one generation of the table. Any thread.
struct TKindCache {
    // Guards the generation and the map. The kinds themselves are const, so they can be read after
    // the lock is released.
    std::mutex lock;
    uint64_t generation = 0;
    std::unordered_map<uint16_t, std::shared_ptr<const TKYVParameterKind>> kinds;
};

TKindCache& KindCache()
{
    static TKindCache cache;
    return cache;
}

// The kind of the identifier and the table generation it belongs to. The table is read (and a
// missing file told) before the cache lock is taken: telling waits for the main thread.
std::pair<std::shared_ptr<const TKYVParameterKind>, uint64_t> KindOf(uint16_t id)
{
    // Loading comes first, so the generation read next is taken after any load this call causes.
    TKYVIdentifiers::Load();
    const uint64_t generation = TKYVIdentifiers::GetTableGeneration();
    TKindCache& cache = KindCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        if (cache.generation == generation) {
            const auto found = cache.kinds.find(id);
            if (found != cache.kinds.end())
                return {found->second, generation};
        }
    }
    // Built without the lock, so two threads may build the same kind at once; the insertion below
    // settles which one is kept.
    std::shared_ptr<const TKYVParameterKind> kind = BuildKind(id);
    std::lock_guard<std::mutex> guard(cache.lock);
    // Only a newer table empties the cache. A slow thread still holding generation 4 when the
    // cache is at 5 neither clears nor stores: it returns its own kind marked 4, which the
    // parameter then finds outdated and looks up again.
    if (generation > cache.generation) {
        cache.kinds.clear();
        cache.generation = generation;
    }
    // An entry already present stays and is returned instead, so parameters of one identifier
    // share one object.
    if (generation == cache.generation)
        kind = cache.kinds.emplace(id, kind).first->second;
    return {kind, generation};
}

// Gives the list getters something with a lasting address to refer to while a parameter has not
// looked up its kind.
const TKYVParameterKind& NoKind()
{
    static const TKYVParameterKind none;
    return none;
}

} // namespace

// Taking over the kind first spares a lookup, as the identifier that follows is the same. The
// status is not copied but worked out anew from the bytes.
TKYVParameter::TKYVParameter(const TKYVParameter& other) : Kind(other.Kind), KindGeneration(other.KindGeneration)
{
    SetWireData(other.GetWireData());
}

// The identifier is compared as well as the generation, because SetWireData changes Id without
// touching Kind.
bool TKYVParameter::IsKindCurrent() const
{
    return Kind != nullptr && Kind->id == Id && KindGeneration == TKYVIdentifiers::GetTableGeneration();
}

// The reference lasts only until Kind is replaced, so it must not be held across a change of
// identifier or a later call that may find a new table.
const TKYVParameterKind& TKYVParameter::GetKind()
{
    if (!IsKindCurrent())
        std::tie(Kind, KindGeneration) = KindOf(Id);
    return *Kind;
}

// Takes a callable because a freshly looked-up kind may be owned only by a temporary that ends
// with the statement. The callable must therefore return a value, not a pointer or reference into
// the kind.
template <class Read> auto TKYVParameter::ReadKind(const Read& read) const
{
    if (IsKindCurrent())
        return read(*Kind);
    return read(*KindOf(Id).first);
}

const TStringList& TKYVParameter::GetChoiceDescriptions() const
{
    return (Kind ? *Kind : NoKind()).choiceDescriptions;
}

const TStringList& TKYVParameter::GetChoiceValues() const
{
    return (Kind ? *Kind : NoKind()).choiceValues;
}

// The target keeps its own kind, which is looked up again if the new identifier differs.
TKYVParameter& TKYVParameter::operator=(const TKYVParameter& other)
{
    if (this != &other)
        SetWireData(other.GetWireData());
    return *this;
}

// The bytes 04 10 50 00 7B give length byte 4, identifier 1.80 and two value bytes. The length
// byte is stored as received even if it disagrees with the bytes that follow; IsValidLength
// compares them.
void TKYVParameter::SetWireData(const std::string& record)
{
    Status = psNoError;
    if (record.size() > 2) {
        LengthByte = static_cast<uint8_t>(record[0]);
        Id = MakeWord(static_cast<uint8_t>(record[1]), static_cast<uint8_t>(record[2]));
        Value = record.substr(3);
    }
    // The text is dropped; the call is made for the verdict it leaves in the status.
    GetValue();
}

// The stored length byte goes out as it stands and is not recomputed from the value.
std::string TKYVParameter::GetWireData() const
{
    return std::string{static_cast<char>(LengthByte), static_cast<char>(Id >> 8), static_cast<char>(Id & 0xFF)} +
           Value;
}

// The value and length bytes stay, so the same bytes are read by the new identifier's type from
// here on.
void TKYVParameter::SetID(uint16_t id)
{
    Id = id;
    Status = GetKind().defined ? psNoError : psUnknownID;
}

uint16_t TKYVParameter::GetID() const
{
    return Id;
}

// "1.80" gives 4096 + 80 = 0x1050. The number is not limited to twelve bits: "1.4096" gives
// 0x2000, which is 2.0.
void TKYVParameter::SetIDText(const std::string& text)
{
    Status = psNoError;
    uint16_t id = 0;
    if (text.size() >= 3 && text[1] == '.') {
        const int group = StrToIntDef(text.substr(0, 1), 1);
        const int number = StrToIntDef(text.substr(2), 4095);
        id = static_cast<uint16_t>(group * 4096 + number);
    }
    SetID(id);
}

std::string TKYVParameter::GetIDText() const
{
    return IdentifierToString(Id);
}

void TKYVParameter::SetLengthByte(uint8_t lengthByte)
{
    Status = psNoError;
    LengthByte = lengthByte;
}

uint8_t TKYVParameter::GetLengthByte() const
{
    return LengthByte;
}

// The two added bytes are the identifier: a 4-byte value has length byte 6. The held value is not
// resized.
void TKYVParameter::SetValueLength(int length)
{
    Status = psNoError;
    if (length >= 0 && length <= MaxValueLength)
        LengthByte = static_cast<uint8_t>(length + 2);
    else
        Status = psIncorrectLength;
}

// A length byte of 2 covers just the identifier, and 0 or 1 not even that; all three count as an
// empty value rather than a negative length.
int TKYVParameter::GetValueLength() const
{
    return LengthByte < 3 ? 0 : LengthByte - 2;
}

void TKYVParameter::SetRawValue(const std::string& value)
{
    Status = psNoError;
    if (value.size() > static_cast<size_t>(MaxValueLength)) {
        Status = psIncorrectLength;
        return;
    }
    Value = value;
    SetValueLength(static_cast<int>(value.size()));
    // Called for the status. The value stays stored even when its length does not suit the type.
    IsValidLength();
}

std::string TKYVParameter::GetRawValue() const
{
    return Value;
}

std::string TKYVParameter::GetStatusText() const
{
    return Status < std::size(kStatusTexts) ? kStatusTexts[Status] : "";
}

// Overwrites the status, so an earlier verdict is lost; the methods built on it share this effect.
TKYVValueType TKYVParameter::GetType()
{
    const TKYVParameterKind& kind = GetKind();
    Status = kind.defined ? psNoError : psUnknownID;
    return kind.type;
}

bool TKYVParameter::IsDefinedId() const
{
    return ReadKind([](const TKYVParameterKind& kind) { return kind.defined; });
}

TKYVValueType TKYVParameter::LookUpType() const
{
    return ReadKind([](const TKYVParameterKind& kind) { return kind.type; });
}

bool TKYVParameter::IsWriteOnly() const
{
    return ReadKind([](const TKYVParameterKind& kind) { return kind.writeOnly; });
}

std::string TKYVParameter::GetName()
{
    const TKYVParameterKind& kind = GetKind();
    Status = kind.defined ? psNoError : psUnknownID;
    return kind.defined ? kind.name : "Unknown ID";
}

std::string TKYVParameter::GetTypeName()
{
    return ValueTypeName(GetType());
}

// GetType sets the status first, so a length failure replaces even "Unknown ID".
bool TKYVParameter::IsValidLength()
{
    const TKYVValueType type = GetType();
    // A length byte that claims more or fewer bytes than are held is never read past its end.
    const bool valid = IsValidValueLength(type, static_cast<size_t>(GetValueLength())) &&
                       Value.size() == static_cast<size_t>(GetValueLength());
    if (!valid)
        Status = psIncorrectLength;
    return valid;
}

// The value is read in its own statement because GetValue and GetName can both write the status,
// and operands of + have no fixed order. The status left is GetName's.
std::string TKYVParameter::GetText()
{
    const std::string value = GetValue();
    return "Parameter ID: " + GetIDText() + " Name: " + GetName() + " Value: " + value;
}

double TKYVParameter::GetValueAsFloat()
{
    // The level is the third value byte, taken as signed: 0xB5 gives -75.
    if (Id == RssiId) {
        if (GetValueLength() == 3 && Value.size() == 3)
            return static_cast<int8_t>(Value[2]);
        Status = psIncorrectLength;
        return 0;
    }
    // A value text of "132" gives 13.2; a text that is no integer gives 0.
    if (std::find(kTenthsIds.begin(), kTenthsIds.end(), Id) != kTenthsIds.end())
        return StrToIntDef(GetValue(), 0) / 10.0;
    // 64 bits: an unsigned 32-bit value above 2^31 (a frequency limit) is a number too.
    return static_cast<double>(StrToInt64Def(ChoiceValueOf(GetValue()), 0));
}

void TKYVParameter::UpdateChoices()
{
    GetKind();
}

std::string TKYVParameter::GetChoiceText(const std::string& valueText)
{
    const TKYVParameterKind& kind = GetKind();
    const int index = kind.choiceValues.IndexOf(valueText);
    if (index < 0 || index >= kind.choiceDescriptions.Count())
        return valueText;
    return kind.choiceDescriptions[index];
}

// A description is matched before the text is taken as a value. With the built-in choices of
// 1.517, "1" describes the value "0" and so gives "0".
std::string TKYVParameter::ChoiceValueOf(const std::string& text)
{
    const TKYVParameterKind& kind = GetKind();
    const int index = kind.choiceDescriptions.IndexOf(text);
    if (index < 0 || index >= kind.choiceValues.Count())
        return text;
    return kind.choiceValues[index];
}
