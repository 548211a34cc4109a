#pragma once
// One monitoring record: what the polling threads learn about one request, copied by value into
// queues, caches and maps. Plain data with no lock: each copy belongs to one thread at a time.
#include "DateTime.h"
#include "Exception.h"
#include "MMTinyModem.h"

#include <cstdint>
#include <string>

// Raised by TMMLogEntry::NumericValue for a value that is no whole number.
class NotANumberException : public Exception {
public:
    NotANumberException() : Exception("Not a numeric value") {}
};

// Identifiers with a role of their own in monitoring.
inline constexpr uint16_t LinkRssiKyvId = 0x1037;      // 1.55: link record, partner after "from"
inline constexpr uint16_t LinkCheckKyvId = 0x1C0E;     // 1.3086: link check of a poll item
inline constexpr uint16_t SupplyVoltageKyvId = 0x1021; // 1.33
inline constexpr uint16_t VoltageKyvId = 0x1050;       // 1.80
inline constexpr uint16_t VoltageAltKyvId = 0x1051;    // 1.81
inline constexpr uint16_t TemperatureKyvId = 0x1053;   // 1.83
inline constexpr uint16_t LastRssiKyvId = 0x106F;      // 1.111

class TMMLogEntry {
public:
    // Made now, for no modem, as a get request of no parameter.
    TMMLogEntry();

    // The value as a number: for 1.55 its first four characters, blanks trimmed; for 1.33, 1.80
    // and 1.81 (tenths of volts) the whole number divided by ten; else the whole number. Raises
    // NotANumberException for an empty value or one that is no whole number ("12.5" included).
    double NumericValue() const;
    // The partner modem's name for a received 1.55 link value; "" for every other record.
    std::string LinkPartnerText() const;

    TMMTinyModem Modem;
    TMMTinyModem OtherModem; // partner of a link record
    TDateTime Time;
    std::string Value;       // value text, or the message of a failure or notice
    std::string Port;        // the poll item's connection text
    std::string Partner;     // partner address of a link record, decimal
    char Kind = ':';         // packet kind: ':' get, 'E' set, 'M' value, '+' failure, '"' ack
    int16_t KyvID = -1;      // parameter identifier; -1 for none
};
