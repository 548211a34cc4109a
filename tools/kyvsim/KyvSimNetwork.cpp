/*
 * Builds simulated modems from the identifier table and from XML descriptions, and answers what
 * each modem holds, hears and how long it delays. Loading goes through a NetworkReader that fills
 * a fresh network, which replaces the old one once the whole description has been read. Values are
 * stored as raw bytes by identifier; text passes through TKYVParameter on the way in and out. The
 * first modem in the list is the attached one, and the radio rules compare others with it. Nothing
 * here locks, so callers on several threads must share a lock of their own.
 */
#include "KyvSimNetwork.h"

#include "Exception.h"
#include "KYVIdentifiers.h"
#include "KYVParameter.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"
#include "XMLFile.h"

#include <algorithm>

namespace {

constexpr char kNetworkElement[] = "KyvSimNetwork";
constexpr char kModemElement[] = "Modem";
constexpr int kMaxDelayMs = 3600 * 1000;

// The shortest value the type takes, as zero bytes; empty for a type no length suits.
std::string ZeroValue(TKYVValueType type)
{
    // Lengths are tried from 0 upwards, so a type that accepts both 2 and 4 bytes gets 2 zero
    // bytes.
    for (size_t length = 0; length <= static_cast<size_t>(TKYVParameter::MaxValueLength); ++length) {
        if (IsValidValueLength(type, length))
            return std::string(length, '\0');
    }
    return std::string();
}

// An identifier counts as defined when the table's entry for it carries the same identifier back.
bool IsDefined(uint16_t id) { return TKYVIdentifiers::GetIdInfo(id).id == id; }

// Texts a fresh modem holds beyond the zeros, so that views show something plausible.
struct StartingValue {
    const char* Id;
    std::string Text;
};

std::vector<StartingValue> StartingValues(uint16_t address)
{
    // Address 2 gets the number "2" and the serial number "100002", so modems of one network
    // differ in both.
    const std::string number = IntToStr(address);
    const std::string serial = IntToStr(100000 + address);
    return {{"1.32", "31"},          {"1.33", "124"},
            {"1.256", "438000000"},  {"1.257", "438000000"},
            {"1.398", number},       {"1.650", "2.00"},
            {"1.652", serial},       {"9.652", serial},
            {"1.769", "Modem " + number}, {"1.772", "Simulated modem"}};
}

std::string ValueTextOf(uint16_t id, const std::string& bytes)
{
    TKYVParameter parameter;
    parameter.SetID(id);
    parameter.SetRawValue(bytes);
    return parameter.GetValue();
}

// Reads one network description; every problem raises with the source named.
class NetworkReader {
public:
    NetworkReader(TKyvSimNetwork& network, std::string sourceName) : Network(network), Source(std::move(sourceName)) {}

    void Read(const TXMLFile& document)
    {
        const TXMLNode* root = document[kNetworkElement];
        if (root == nullptr)
            Fail("no " + std::string(kNetworkElement) + " element");
        // The network's own attributes are read before its modems; any child element other than a
        // modem ends the reading with an exception.
        ReadNetworkLines(*root);
        for (uint32_t i = 0; i < root->Nodes.u32GetCount(); ++i) {
            const TXMLNode* node = root->Nodes.pGetAt(i);
            if (node->Name != kModemElement)
                Fail("unknown element <" + node->Name + ">");
            ReadModem(*node);
        }
        if (Network.Modems.empty())
            Fail("no modem");
    }

private:
    [[noreturn]] void Fail(const std::string& problem) const { throw Exception(Source + ": " + problem); }

    int32_t Number(const std::string& where, const TXMLAttribute& line, int32_t lowest, int32_t highest) const
    {
        int32_t value = 0;
        // Both limits are allowed values; a text that is no number fails before the range is
        // looked at.
        if (!TryStrToInt(line.Value, value) || value < lowest || value > highest)
            Fail(where + "<" + line.Name + ">: \"" + line.Value + "\" is not a number from " + IntToStr(lowest) + " to "
                 + IntToStr(highest));
        return value;
    }

    void ApplyFault(const std::string& where, const std::string& text, TKyvSimFaults& faults) const
    {
        try {
            ApplyKyvSimFault(text, faults);
        } catch (const Exception& e) {
            // Raised again with the source and the modem in front, since the inner message knows
            // only the fault text.
            Fail(where + e.Message);
        }
    }

    void ReadNetworkLines(const TXMLNode& root)
    {
        for (uint32_t i = 0; i < root.Attributes.u32GetCount(); ++i) {
            const TXMLAttribute& line = *root.Attributes.pGetAt(i);
            if (line.Name == "RadioDelayMs")
                Network.RadioDelayMs = Number("", line, 0, kMaxDelayMs);
            else if (line.Name == "UnknownAddress")
                Network.UnknownAddressSilent = ReadUnknownAddress(line.Value);
            else if (line.Name == "Fault")
                ApplyFault("", line.Value, Network.Faults);
            else
                Fail("unknown line <" + line.Name + ">");
        }
    }

    bool ReadUnknownAddress(const std::string& text) const
    {
        if (SameText(text, "silent"))
            return true;
        if (SameText(text, "error"))
            return false;
        Fail("<UnknownAddress> is \"error\" or \"silent\", not \"" + text + "\"");
    }

    void ReadModem(const TXMLNode& node)
    {
        const std::string address = node.strGetAttribute("Address", "");
        int32_t number = 0;
        // Checked as a 32-bit number before the casts below; otherwise 65537 would wrap round to
        // address 1.
        if (!TryStrToInt(address, number) || number < 1 || number > 0xFFFE)
            Fail("a modem needs an <Address> from 1 to 65534, not \"" + address + "\"");
        const std::string where = "modem " + address + ": ";
        if (Network.FindModem(static_cast<uint16_t>(number)) != nullptr)
            Fail(where + "address given twice");
        // The reference stays good through the loop because reading a modem's lines adds no
        // further modem to the vector.
        TKyvSimModem& modem = Network.AddModem(static_cast<uint16_t>(number));
        for (uint32_t i = 0; i < node.Attributes.u32GetCount(); ++i)
            ReadModemLine(where, *node.Attributes.pGetAt(i), modem);
        if (node.Nodes.u32GetCount() > 0)
            Fail(where + "unknown element <" + node.Nodes.pGetAt(0)->Name + ">");
    }

    void ReadModemLine(const std::string& where, const TXMLAttribute& line, TKyvSimModem& modem) const
    {
        // ReadModem has already used the address, but it is still among the attributes and would
        // otherwise be refused as unknown.
        if (line.Name == "Address")
            return;
        if (line.Name == "RadioDelayMs") {
            modem.RadioDelayMs = Number(where, line, 0, kMaxDelayMs);
        } else if (line.Name == "Fault") {
            // The first fault line of a modem starts from default faults, not from a copy of the
            // network's, and later lines add to the same set. From then on the network's faults no
            // longer apply to this modem.
            if (!modem.Faults)
                modem.Faults = TKyvSimFaults();
            ApplyFault(where, line.Value, *modem.Faults);
        } else if (line.Name == "SerialNumber") {
            // The serial number sits under two identifiers; both are set so that a client reads
            // the same number from either.
            SetValue(where, modem, KyvSimSerialNumber, line.Value);
            SetValue(where, modem, KyvSimSerialNumberRO, line.Value);
        } else if (line.Name == "Name") {
            SetValue(where, modem, KyvSimModemName, line.Value);
        } else if (line.Name == "Value") {
            SetValueLine(where, modem, line.Value);
        } else {
            Fail(where + "unknown line <" + line.Name + ">");
        }
    }

    // "g.n=text" or "name=text".
    void SetValueLine(const std::string& where, TKyvSimModem& modem, const std::string& text) const
    {
        // The first equals sign splits the line, so "1.769=a=b" sets the value "a=b". Only the
        // part before it is trimmed; spaces in the value are kept.
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
            Fail(where + "<Value> needs the form parameter=value, not \"" + text + "\"");
        uint16_t id = 0;
        try {
            id = KyvSimIdentifier(Trim(text.substr(0, equals)));
        } catch (const Exception& e) {
            Fail(where + e.Message);
        }
        SetValue(where, modem, id, text.substr(equals + 1));
    }

    void SetValue(const std::string& where, TKyvSimModem& modem, uint16_t id, const std::string& text) const
    {
        try {
            modem.SetValueText(id, text);
        } catch (const Exception& e) {
            Fail(where + e.Message);
        }
    }

    TKyvSimNetwork& Network;
    std::string Source;
};

} // namespace

uint16_t KyvSimIdentifier(const std::string& text)
{
    // 0xFFFF marks "not found yet". The text is tried as an identifier first, then as a parameter
    // name, and whatever comes out must still be defined in the table.
    uint16_t id = 0xFFFF;
    try {
        id = StringToIdentifier(text);
    } catch (const Exception&) {
        id = 0xFFFF;
    }
    if (id == 0xFFFF)
        id = TKYVIdentifiers::GetIdInfoByName(text).id;
    if (id == 0xFFFF || !IsDefined(id))
        throw Exception("\"" + text + "\" is no parameter of the identifier file");
    return id;
}

TKyvSimModem::TKyvSimModem(uint16_t address) : Address(address)
{
    for (int32_t i = 0; i < TKYVIdentifiers::GetIdCount(); ++i) {
        const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfoByIndex(i);
        // Group 0 is left out here and in ReadAllIdentifiers, so its parameters get no starting
        // value and are not listed for a read-all.
        if (info.readable && GetIdentifierGroup(info.id) != 0)
            Values[info.id] = ZeroValue(info.type);
    }
    for (const StartingValue& value : StartingValues(address)) {
        const uint16_t id = StringToIdentifier(value.Id);
        // A starting value whose identifier the loaded table lacks is skipped, since SetValueText
        // would raise and no modem could be made.
        if (IsDefined(id))
            SetValueText(id, value.Text);
    }
}

void TKyvSimModem::TakeValue(uint16_t id, const std::string& bytes)
{
    // Saves the frequency in effect before it is overwritten below, and only on the first write.
    // Tuned to A and then written B and C, the modem stays on A until Initialize Radio and then
    // works on C.
    if (id == KyvSimTxFrequency && !PendingTuning)
        PendingTuning = Values[id];
    // Only the single byte 1 applies the written frequency; other bytes are just stored.
    if (id == KyvSimInitializeRadio && bytes == std::string(1, '\x01'))
        PendingTuning.reset();
    Values[id] = bytes;
}

std::string TKyvSimModem::TunedFrequency() const
{
    // While a written frequency waits, the stored value is the new one and the saved value is what
    // the radio still uses. A modem holding no frequency gives an empty string.
    if (PendingTuning)
        return *PendingTuning;
    const std::string* bytes = FindValueBytes(KyvSimTxFrequency);
    return bytes != nullptr ? *bytes : std::string();
}

void TKyvSimModem::SetValueText(uint16_t id, const std::string& text)
{
    // A frequency set as text is in effect at once, unlike one that arrives through TakeValue, so
    // no older one may stay pending.
    if (id == KyvSimTxFrequency)
        PendingTuning.reset();
    if (!IsDefined(id))
        throw Exception(IdentifierToString(id) + " is no parameter of the identifier file");
    TKYVParameter parameter;
    parameter.SetID(id);
    std::string problem;
    // The text is checked before the conversion, so a refused text leaves the stored bytes as they
    // were.
    if (!parameter.IsExactValueText(text, &problem))
        throw Exception("\"" + text + "\" is no value for " + IdentifierToString(id) + " (" + parameter.GetName() + "): " + problem);
    parameter.SetValue(text);
    Values[id] = parameter.GetRawValue();
}

std::string TKyvSimModem::GetValueText(uint16_t id) const
{
    const std::string* bytes = FindValueBytes(id);
    return bytes == nullptr ? std::string() : ValueTextOf(id, *bytes);
}

const std::string* TKyvSimModem::FindValueBytes(uint16_t id) const
{
    // Uses find rather than the index operator, which would add an empty value for each identifier
    // asked about. The pointer returned leads into the map and shows later changes of that value.
    const auto found = Values.find(id);
    return found == Values.end() ? nullptr : &found->second;
}

std::vector<uint16_t> TKyvSimModem::ReadAllIdentifiers() const
{
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < TKYVIdentifiers::GetIdCount(); ++i) {
        const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfoByIndex(i);
        // A parameter is listed only when the modem holds a value for it, so each identifier
        // returned can be looked up with FindValueBytes.
        if (info.readable && GetIdentifierGroup(info.id) != 0 && Values.count(info.id) > 0)
            ids.push_back(info.id);
    }
    return ids;
}

TKyvSimNetwork TKyvSimNetwork::MakeDefault()
{
    TKyvSimNetwork network;
    network.AddModem(1);
    network.AddModem(2);
    return network;
}

void TKyvSimNetwork::LoadFromFile(const std::string& path)
{
    TXMLFile document;
    try {
        document.LoadFromFile(path);
    } catch (const Exception& e) {
        throw Exception(path + ": " + e.Message);
    }
    // Read into a separate network, so an exception halfway leaves this one untouched. Settings
    // the description does not mention return to their defaults, such as the 200 ms radio delay,
    // instead of keeping their present values.
    TKyvSimNetwork loaded;
    NetworkReader(loaded, path).Read(document);
    *this = std::move(loaded);
}

void TKyvSimNetwork::LoadFromText(const std::string& text, const std::string& sourceName)
{
    TXMLFile document;
    document.LoadFromText(text);
    TKyvSimNetwork loaded;
    NetworkReader(loaded, sourceName).Read(document);
    *this = std::move(loaded);
}

TKyvSimModem& TKyvSimNetwork::AddModem(uint16_t address)
{
    // Both addresses are refused here too, because modems are also added without a description.
    if (address == 0 || address == 0xFFFF)
        throw Exception("A modem cannot have the address " + IntToStr(address));
    if (FindModem(address) != nullptr)
        throw Exception("Two modems with the address " + IntToStr(address));
    // Growing the vector may move the modems, so pointers and references taken earlier must not be
    // used after this.
    return Modems.emplace_back(address);
}

TKyvSimModem* TKyvSimNetwork::FindModem(uint16_t address)
{
    const auto found = std::find_if(Modems.begin(), Modems.end(), [address](const TKyvSimModem& m) { return m.Address == address; });
    return found == Modems.end() ? nullptr : &*found;
}

TKyvSimModem* TKyvSimNetwork::Attached()
{
    return Modems.empty() ? nullptr : &Modems.front();
}

bool TKyvSimNetwork::Hears(const TKyvSimModem& modem)
{
    const TKyvSimModem* attached = Attached();
    // The attached modem is recognised by its place in memory, so pass a reference to an element
    // of Modems; a copy would be treated as a modem behind the radio. Frequencies are compared as
    // stored bytes, and two modems without one count as equal.
    return !SameFrequencyOnly || attached == nullptr || &modem == attached ||
           modem.TunedFrequency() == attached->TunedFrequency();
}

int TKyvSimNetwork::RadioDelayOf(const TKyvSimModem& modem) const
{
    // Also compared by place in memory. A delay given to the first modem is ignored, since it
    // answers without a radio hop.
    if (!Modems.empty() && &modem == &Modems.front())
        return 0;
    return modem.RadioDelayMs.value_or(RadioDelayMs);
}

const TKyvSimFaults& TKyvSimNetwork::FaultsOf(const TKyvSimModem& modem) const
{
    // One set or the other, without merging: a modem with its own faults takes nothing from the
    // network's.
    return modem.Faults ? *modem.Faults : Faults;
}
