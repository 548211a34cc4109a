/*
 * Writes a log record as one tab-separated line, reads it back, and derives the numbers and texts
 * shown for it. Fields lose their tabs and line breaks on writing, so that reading can split on
 * tabs again. Reading also takes the partner address out of link values, which SeriesKey then uses
 * to tell links apart. NumericValue raises NotANumberException for other text, and ValueText
 * answers that by showing the raw value.
 */
#include "MMLogEntry.h"

#include "FileTools.h"
#include "KYVIdentifiers.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "VarovUzaValue.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t WholeNumber(const std::string& text)
{
    int32_t number = 0;
    if (!TryStrToInt(text, number))
        throw NotANumberException();
    return number;
}

// Empty fields are kept, so positions stay fixed: "a,,b" split at commas gives three fields, and
// an empty text gives one empty field.
std::vector<std::string> SplitFields(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The field as part of one line: CR LF, CR and LF each give one blank, as does a TAB when TABs
// separate the fields.
void AppendOneLineField(std::string& line, const std::string& field, char separator)
{
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n')
            continue; // the LF that follows gives the one blank
        const bool breaksLine = c == '\r' || c == '\n' || (c == '\t' && separator == '\t');
        line += breaksLine ? ' ' : c;
    }
}

// These must be in lower case, because IsCommFailure searches a value already converted to lower
// case.
const char* const kFailureTexts[] = {"no response", "timeout", "port is already open", "cannot open port"};

} // namespace

bool IsInTenthsOfVolts(uint16_t id)
{
    return id == SupplyVoltageKyvId || id == VoltageKyvId || id == VoltageAltKyvId;
}

std::string GetField(const std::string& text, char separator, unsigned index)
{
    // Skips one separator per preceding field: for "a;b;c" and index 1, start moves to 2 and the
    // result is "b". An index past the last field gives "".
    size_t start = 0;
    for (unsigned field = 0; field < index; ++field) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos)
            return "";
        start = end + 1;
    }
    const size_t end = text.find(separator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string MakeLogLine(const std::vector<std::string>& fields, char separator)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        AppendOneLineField(line, fields[i], separator);
    }
    return line;
}

TMMLogEntry::TMMLogEntry() : Time(Now())
{
}

std::string TMMLogEntry::ToLogLine() const
{
    // The order of these eight fields is the one FromLogLine reads by index; change both together.
    return MakeLogLine({TiraxBase::DateTimeToText(Time), Port, Modem.NetworkName, IntToStr(Modem.Address), Modem.Name,
                        TKYVIdentifiers::PacketTypeName(Kind), IdentifierToString(static_cast<uint16_t>(KyvID)), Value},
                       '\t');
}

std::string TMMLogEntry::AppendToFile(const std::string& path) const
{
    const std::string line = ToLogLine();
    AppendLineToFile(path, line);
    return line;
}

void TMMLogEntry::FromLogLine(const std::string& line)
{
    std::vector<std::string> fields = SplitFields(line, '\t');
    // A short line is padded with empty fields so that the indexes up to 7 exist; further fields
    // are ignored.
    fields.resize(std::max<size_t>(fields.size(), 8));
    try {
        Time = TiraxBase::TimeStampText(fields[0]);
    } catch (const EConvertError&) {
        Time = 0; // the form of a time stamp with an impossible date or time is no time stamp either
    }
    // A time of 0 tells the caller that the line is no log line; the other members then keep their
    // old values.
    if (Time == 0)
        return;
    Port = fields[1];
    Modem.NetworkName = fields[2];
    Modem.Address = static_cast<int16_t>(StrToInt(fields[3]));
    Modem.Name = fields[4];
    Kind = TKYVIdentifiers::PacketTypeFromName(fields[5]);
    KyvID = static_cast<int16_t>(StringToIdentifier(fields[6]));
    Value = fields[7];
    if (static_cast<uint16_t>(KyvID) != LinkRssiKyvId || Kind != 'M')
        return;
    // Only a value that names its partner has one: "-85 from 12".
    const size_t from = LowerCase(Value).find("from");
    if (from == std::string::npos)
        return;
    // Skips the four letters of "from": in "-85 from 12" it is found at 4, so the text from 8 on
    // gives 12. As -1 marks text that is no number, it cannot serve as a partner address.
    const int32_t partner = StrToIntDef(Value.substr(from + 4), -1);
    if (partner == -1)
        return;
    Partner = IntToStr(partner);
    // The line holds only the partner's address, so OtherModem's name is not set here.
    OtherModem.Address = static_cast<int16_t>(partner);
}

std::string TMMLogEntry::SeriesKey() const
{
    const uint16_t id = static_cast<uint16_t>(KyvID);
    // Link readings of one modem form a separate series per partner; partner 12 ends the key with
    // "linkaddr12".
    if (id == LinkRssiKyvId)
        return Modem.ModemID + "linkaddr" + Partner;
    return Modem.ModemID + IdentifierToString(id);
}

double TMMLogEntry::NumericValue() const
{
    if (Value.empty())
        throw NotANumberException();
    const uint16_t id = static_cast<uint16_t>(KyvID);
    // The first four characters hold the reading: "-85 from 12" gives "-85 ", trimmed to -85, and
    // "-101 from 7" gives -101.
    if (id == LinkRssiKyvId)
        return WholeNumber(Trim(Value.substr(0, 4)));
    // Voltages are stored as whole tenths, so a value of 123 becomes 12.3.
    if (IsInTenthsOfVolts(id))
        return WholeNumber(Value) / 10.0;
    return WholeNumber(Value);
}

std::string TMMLogEntry::ValueText() const
{
    const uint16_t id = static_cast<uint16_t>(KyvID);
    const std::string suffix = id == LinkRssiKyvId ? " from " + OtherModem.Name : std::string();
    double number = 0;
    try {
        number = NumericValue();
    } catch (const NotANumberException&) {
        // Text that is no number is shown without unit or partner name.
        return Value;
    }
    return FloatToStr(number) + TKYVIdentifiers::GetIdUnit(id) + suffix;
}

std::string TMMLogEntry::StatusText(TDateTime now) const
{
    const uint16_t id = static_cast<uint16_t>(KyvID);
    // TDateTime counts days, so an age of 1.25 less its floor leaves 0.25, shown as six hours.
    const TDateTime age = now - Time;
    // An age of a day or more shows its part below 24 hours.
    return Modem.NetworkName + "\r\n" + Modem.Name + "\r\n" + IdentifierToString(id) + "\r\n" +
           TKYVIdentifiers::GetIdName(id) + "\r\n" + TimeToStr(age - std::floor(age)) + "\r\n" + ValueText();
}

std::string TMMLogEntry::LinkPartnerText() const
{
    return static_cast<uint16_t>(KyvID) == LinkRssiKyvId && Kind == 'M' ? OtherModem.Name : std::string();
}

bool TMMLogEntry::IsCommFailure() const
{
    // This kind counts as a failure whatever its value; for other kinds a failure text anywhere
    // within the value is enough.
    if (Kind == '+')
        return true;
    const std::string value = LowerCase(Value);
    for (const char* text : kFailureTexts) {
        if (value.find(text) != std::string::npos)
            return true;
    }
    return false;
}
