#pragma once
// The modems a simulator plays: their addresses, parameter values and faults, read from a line
// XML network description or made up for a quick start. Values are kept as the bytes a VALUE
// frame carries, converted from text by the value types of the identifier table.
#include "KYVPacket.h"
#include "KyvSimFaults.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Parameter identifiers the simulated modems treat specially.
constexpr uint16_t KyvSimParameterCount = 0x0001;  // 0.1: how many values a read-all sends
constexpr uint16_t KyvSimEndOfList = KYV_END_OF_LIST_ID;   // 0.4095: the last frame of a read-all
constexpr uint16_t KyvSimGetAllValues = KYV_READ_ALL_ID; // 1.3091: starts a read-all
constexpr uint16_t KyvSimAlarmStatus = 0x1039;     // 1.57: what unsolicited frames carry
constexpr uint16_t KyvSimLinkRssi = KYV_LINK_RSSI_ID;   // 1.55: what a link check answers with
constexpr uint16_t KyvSimLinkCheck = KYV_LINK_CHECK_ID; // 1.3086: link check to the partner address
constexpr uint16_t KyvSimModemName = 0x1301;       // 1.769
constexpr uint16_t KyvSimSerialNumber = 0x928C;    // 9.652
constexpr uint16_t KyvSimSerialNumberRO = 0x128C;  // 1.652
constexpr uint16_t KyvSimTxFrequency = 0x1100;     // 1.256: the frequency a radio is tuned to
constexpr uint16_t KyvSimInitializeRadio = 0x1C11; // 1.3089: value 1 applies the radio settings

// A parameter named by "g.n" or by its name in the identifier table (letter case ignored).
// Raises Exception for a text that names no parameter of the table.
uint16_t KyvSimIdentifier(const std::string& text);

class TKyvSimModem {
public:
    // A modem with the values every simulated modem starts with: zeros by value type for each
    // readable parameter, and a name, serial number and address of its own.
    explicit TKyvSimModem(uint16_t address);

    // Converts the text by the identifier's value type. Raises Exception for an identifier the
    // table does not define and for a text the type does not take as it stands.
    void SetValueText(uint16_t id, const std::string& text);
    // The value as text by its type; empty when the modem holds none.
    std::string GetValueText(uint16_t id) const;
    void SetValueBytes(uint16_t id, const std::string& bytes) { Values[id] = bytes; }
    // A value written over the line: a new frequency takes effect only at the next Initialize
    // Radio, as on a real radio.
    void TakeValue(uint16_t id, const std::string& bytes);
    // The bytes of the frequency the radio works on.
    std::string TunedFrequency() const;
    // Null when the modem holds no value for the identifier.
    const std::string* FindValueBytes(uint16_t id) const;
    // The readable parameters a read-all sends, in the order of the identifier file.
    std::vector<uint16_t> ReadAllIdentifiers() const;

    uint16_t Address;
    // Its own faults; the network's when not set.
    std::optional<TKyvSimFaults> Faults;
    // Its own radio delay; the network's when not set. The attached modem has none.
    std::optional<int> RadioDelayMs;

private:
    std::map<uint16_t, std::string> Values;
    // The frequency still in effect while a written one waits for Initialize Radio.
    std::optional<std::string> PendingTuning;
};

class TKyvSimNetwork {
public:
    // No modem; see MakeDefault.
    TKyvSimNetwork() = default;
    // Two modems: 1 attached to the line, 2 behind the radio.
    static TKyvSimNetwork MakeDefault();

    // Replaces this network by the file's. Raises Exception naming the file and the problem;
    // the network is then unchanged.
    void LoadFromFile(const std::string& path);
    void LoadFromText(const std::string& text, const std::string& sourceName = "network");

    // Appends a modem with the starting values. Raises Exception for address 0, 0xFFFF or one
    // already taken. The reference holds until the next modem is added.
    TKyvSimModem& AddModem(uint16_t address);
    TKyvSimModem* FindModem(uint16_t address);
    // The modem on the line: the first one. Null for a network without modems.
    TKyvSimModem* Attached();
    // The delay of a modem's answers: none for the attached modem, else its own or the network's.
    int RadioDelayOf(const TKyvSimModem& modem) const;
    const TKyvSimFaults& FaultsOf(const TKyvSimModem& modem) const;

    std::vector<TKyvSimModem> Modems;
    int RadioDelayMs = 200;
    // What a frame to an address no modem has gets: silence, or "No route to destination".
    bool UnknownAddressSilent = false;
    // Modems behind the radio hear the line (answer, take broadcasts) only while they are tuned
    // to the attached modem's frequency.
    bool SameFrequencyOnly = false;
    // Whether the modem hears what goes out on the line.
    bool Hears(const TKyvSimModem& modem);
    // The faults of every modem without its own.
    TKyvSimFaults Faults;
};
