#pragma once
// One monitoring record: what the polling threads learn about one request, copied by value into
// queues, caches and maps. Plain data with no lock: each copy belongs to one thread at a time.
#include "DateTime.h"
#include "Exception.h"
#include "KYVPacket.h"
#include "MMTinyModem.h"

#include <cstdint>
#include <string>
#include <vector>

// Raised by TMMLogEntry::NumericValue for a value that is no whole number.
class NotANumberException : public Exception {
public:
    NotANumberException() : Exception("Not a numeric value") {}
};

// Identifiers with a role of their own in monitoring.
inline constexpr uint16_t LinkRssiKyvId = KYV_LINK_RSSI_ID;   // 1.55: link record, partner after "from"
inline constexpr uint16_t LinkCheckKyvId = KYV_LINK_CHECK_ID; // 1.3086: link check of a poll item
inline constexpr uint16_t SupplyVoltageKyvId = 0x1021; // 1.33
inline constexpr uint16_t VoltageKyvId = 0x1050;       // 1.80
inline constexpr uint16_t VoltageAltKyvId = 0x1051;    // 1.81
inline constexpr uint16_t TemperatureKyvId = 0x1053;   // 1.83
inline constexpr uint16_t LastRssiKyvId = 0x106F;      // 1.111

// 1.33, 1.80 and 1.81: values in tenths of volts.
bool IsInTenthsOfVolts(uint16_t id);

// Field n (from 0) of the text split at the separator; "" when the text has fewer fields.
std::string GetField(const std::string& text, char separator, unsigned index);

// One line of a log file from its fields joined by the separator. A line break inside a field
// (CR LF, a lone CR or LF) becomes one blank, and so does the separator itself when it is a TAB,
// so that every record stays one line whose fields read back in place. Serves all four logs.
std::string MakeLogLine(const std::vector<std::string>& fields, char separator);

class TMMLogEntry {
public:
    // Made now, for no modem, as a get request of no parameter.
    TMMLogEntry();

    // The communication log's line: time stamp, port, network name, address, modem name, kind
    // text, identifier and value, separated by TABs (see MakeLogLine).
    std::string ToLogLine() const;
    // Appends ToLogLine and CR LF to the file, created when missing, and returns the line.
    // Raises Exception when the file cannot be opened or written.
    std::string AppendToFile(const std::string& path) const;
    // Fills the record from a communication log line. A first field that is no time stamp (also
    // one with an impossible date or time) sets the time to 0 and reads nothing else. An address that is no integer raises EConvertError
    // (the fields before it are then read), as does an identifier with a non-numeric part.
    void FromLogLine(const std::string& line);

    // The key of the record's series, status entry and cache entries: the modem ID, then
    // "linkaddr" and the partner for a 1.55 link record, else the identifier's g.n text.
    std::string SeriesKey() const;

    // The value as a number: for 1.55 its first four characters, blanks trimmed; for 1.33, 1.80
    // and 1.81 (tenths of volts) the whole number divided by ten; else the whole number. Raises
    // NotANumberException for an empty value or one that is no whole number ("12.5" included).
    double NumericValue() const;
    // The number with the identifier's unit and, for 1.55, " from " and the partner's name; the
    // value unchanged when it is no number.
    std::string ValueText() const;
    // Six lines joined by CR LF for a row of the status grid: network, modem, identifier, its
    // name, the age (now minus Time, as a time of day in the long time format) and ValueText.
    std::string StatusText(TDateTime now) const;
    std::string StatusText() const { return StatusText(Now()); }
    // The partner modem's name for a received 1.55 link value; "" for every other record.
    std::string LinkPartnerText() const;
    // A failure record, or a value that tells of one ("no response", "timeout", "port is already
    // open", "cannot open port", in any letter case).
    bool IsCommFailure() const;

    TMMTinyModem Modem;
    TMMTinyModem OtherModem; // partner of a link record
    TDateTime Time;
    std::string Value;       // value text, or the message of a failure or notice
    std::string Port;        // the poll item's connection text
    std::string Partner;     // partner address of a link record, decimal
    char Kind = ':';         // packet kind: ':' get, 'E' set, 'M' value, '+' failure, '"' ack
    int16_t KyvID = -1;      // parameter identifier; -1 for none
};
