#include "MMLogEntry.h"

#include "Exception.h"
#include "IdentifierFixture.h"
#include "MMonitoringSettings.h"
#include "MPollItem.h"
#include "TestFolders.h"
#include "TiraxBase.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TMMLogEntry Record(char kind, uint16_t id, const std::string& value)
{
    TMMLogEntry record;
    record.Kind = kind;
    record.KyvID = static_cast<int16_t>(id);
    record.Value = value;
    return record;
}

TEST(MMLogEntry, NewRecordIsAGetRequestOfNoParameterMadeNow)
{
    const TDateTime before = Now();
    const TMMLogEntry record;
    EXPECT_GE(record.Time, before);
    EXPECT_LE(record.Time, Now());
    EXPECT_EQ(record.Kind, ':');
    EXPECT_EQ(record.KyvID, -1);
    EXPECT_EQ(record.Modem.Address, 0);
    EXPECT_EQ(record.Modem.Name, "");
    EXPECT_EQ(record.OtherModem.X, 0);
}

TEST(MMLogEntry, NumericValue)
{
    const struct {
        const char* row;
        uint16_t id;
        const char* value;
        std::optional<double> expected; // nullopt: raises NotANumberException
    } cases[] = {
        {"link value: first four characters", 0x1037, "-85 from 12", -85},
        {"link value: blanks trimmed", 0x1037, " -7 from 3", -7},
        {"link value: short", 0x1037, "12", 12},
        {"link value: no number in front", 0x1037, "from 12", std::nullopt},
        {"1.80 in tenths of volts", 0x1050, "125", 12.5},
        {"1.33 in tenths of volts", 0x1021, "125", 12.5},
        {"1.81 in tenths of volts", 0x1051, "-3", -0.3},
        {"other parameter as it is", 0x1053, "42", 42},
        {"no parameter", 0xFFFF, "7", 7},
        {"decimal separator is no number", 0x1053, "12.5", std::nullopt},
        {"decimal separator in volts", 0x1050, "12.5", std::nullopt},
        {"failure text", 0x1050, "No response", std::nullopt},
        {"empty", 0x1053, "", std::nullopt},
        {"empty link value", 0x1037, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const TMMLogEntry record = Record('M', c.id, c.value);
        if (c.expected) {
            EXPECT_DOUBLE_EQ(record.NumericValue(), *c.expected);
        } else {
            try {
                record.NumericValue();
                ADD_FAILURE() << "no exception";
            } catch (const NotANumberException& e) {
                EXPECT_EQ(e.Message, "Not a numeric value");
            }
        }
    }
}

TEST(MMLogEntry, LinkPartnerTextOnlyForAReceivedLinkValue)
{
    const struct {
        const char* row;
        char kind;
        uint16_t id;
        const char* expected;
    } cases[] = {
        {"received link value", 'M', 0x1037, "Relay 12"},
        {"failed link check", '+', 0x1037, ""},
        {"link check request", 'E', 0x1C0E, ""},
        {"other value", 'M', 0x1050, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TMMLogEntry record = Record(c.kind, c.id, "-85 from 12");
        record.OtherModem.Name = "Relay 12";
        EXPECT_EQ(record.LinkPartnerText(), c.expected);
    }
}

// A value record of a modem as the polling threads make it.
TMMLogEntry ValueRecord(uint16_t id, const std::string& value)
{
    TMMLogEntry record = Record('M', id, value);
    record.Time = EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 53, 589);
    record.Port = "127.0.0.1:55555:COM3";
    record.Modem.NetworkName = "North";
    record.Modem.Address = 12;
    record.Modem.Name = "Relay 12";
    return record;
}

TEST(MMLogEntry, LogLineReadsBackToTheMillisecond)
{
    const struct {
        const char* row;
        char kind;
        uint16_t id;
        const char* value;
    } cases[] = {
        {"value", 'M', 0x1050, "125"},
        {"get request", ':', 0x1053, ""},
        {"set request", 'E', 0x1C0E, "12"},
        {"failure", '+', 0x1050, "No response"},
        {"acknowledgement", '"', 0x1050, ""},
        {"no parameter", 'M', 0xFFFF, "x"},
        {"value with blanks and a comma", 'M', 0x106F, " a, b "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const TMMLogEntry written = ValueRecord(c.id, c.value);
        TMMLogEntry record = written;
        record.Kind = c.kind;
        const std::string line = record.ToLogLine();
        TMMLogEntry read;
        read.FromLogLine(line);
        EXPECT_EQ(TiraxBase::DateTimeToText(read.Time), "20260314 09:26:53:589");
        EXPECT_NEAR(read.Time, written.Time, 0.5 / 86400000);
        EXPECT_EQ(read.Port, written.Port);
        EXPECT_EQ(read.Modem.NetworkName, "North");
        EXPECT_EQ(read.Modem.Address, 12);
        EXPECT_EQ(read.Modem.Name, "Relay 12");
        EXPECT_EQ(read.Kind, c.kind);
        EXPECT_EQ(read.KyvID, static_cast<int16_t>(c.id));
        EXPECT_EQ(read.Value, c.value);
        EXPECT_EQ(read.ToLogLine(), line);
    }
}

TEST(MMLogEntry, WorkedLogLine)
{
    const TMMLogEntry record = ValueRecord(0x1050, "125");
    EXPECT_EQ(record.ToLogLine(), "20260314 09:26:53:589\t127.0.0.1:55555:COM3\tNorth\t12\tRelay 12\tVALUE\t1.80\t125");
}

TEST(MMLogEntry, LineBreaksAndTabsInFieldsKeepOneLineOfEightFields)
{
    const struct {
        const char* row;
        const char* text;
        const char* inLine;
    } cases[] = {
        {"CR LF", "No\r\nresponse", "No response"},
        {"lone CR", "No\rresponse", "No response"},
        {"lone LF", "No\nresponse", "No response"},
        {"LF CR is two breaks", "No\n\rresponse", "No  response"},
        {"TAB", "No\tresponse", "No response"},
        {"break at the end", "No response\r\n", "No response "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TMMLogEntry record = ValueRecord(0x1050, c.text);
        record.Modem.Name = c.text;
        record.Port = c.text;
        const std::string line = record.ToLogLine();
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        TMMLogEntry read;
        read.FromLogLine(line);
        EXPECT_EQ(read.Port, c.inLine);
        EXPECT_EQ(read.Modem.Name, c.inLine);
        EXPECT_EQ(read.Modem.Address, 12);
        EXPECT_EQ(read.Kind, 'M');
        EXPECT_EQ(read.Value, c.inLine);
    }
    // Blank-separated logs keep a TAB: it splits no field there.
    EXPECT_EQ(MakeLogLine({"12:00", "Alarm\tone", "two\r\nlines"}, ' '), "12:00 Alarm\tone two lines");
    EXPECT_EQ(MakeLogLine({"a\tb", "c"}, '\t'), "a b\tc");
}

TEST(MMLogEntry, ReadingALine)
{
    const struct {
        const char* row;
        const char* line;
        double time; // 0: not read
        const char* name;
        const char* partner;
        int16_t partnerAddress;
    } cases[] = {
        {"link value names its partner", "20260314 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.55\t-85 from 12", 1, "A", "12", 12},
        {"letter case of from", "20260314 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.55\t-85 FROM  7", 1, "A", "7", 7},
        {"no from: no partner", "20260314 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.55\t-100", 1, "A", "", 0},
        {"short value: no partner", "20260314 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.55\t-85", 1, "A", "", 0},
        {"from without number", "20260314 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.55\t-85 from x", 1, "A", "", 0},
        {"failed link check: no partner", "20260314 09:26:53:589\tp\tN\t5\tA\tERROR\t1.55\t-85 from 12", 1, "A", "", 0},
        {"other identifier: no partner", "20260314 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.80\t85 from 12", 1, "A", "", 0},
        {"no time stamp: nothing read", "2026031 09:26:53:589\tp\tN\t5\tA\tVALUE\t1.55\t-85 from 12", 0, "", "", 0},
        {"month 13: nothing read", "20261318 03:31:03:000\tp\tN\t5\tA\tVALUE\t1.55\t-85 from 12", 0, "", "", 0},
        {"empty line", "", 0, "", "", 0},
        {"fewer fields", "20260314 09:26:53:589\tp\tN\t5\tA", 1, "A", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TMMLogEntry record;
        record.FromLogLine(c.line);
        EXPECT_EQ(record.Time != 0, c.time != 0);
        EXPECT_EQ(record.Modem.Name, c.name);
        EXPECT_EQ(record.Partner, c.partner);
        EXPECT_EQ(record.OtherModem.Address, c.partnerAddress);
        if (c.time == 0) {
            EXPECT_EQ(record.Kind, ':');
        }
    }
    TMMLogEntry record;
    EXPECT_THROW(record.FromLogLine("20260314 09:26:53:589\tp\tN\tfive\tA\tVALUE\t1.80\t1"), EConvertError);
    EXPECT_EQ(record.Modem.NetworkName, "N");
    // A kind text the protocol does not know reads as kind 0.
    record.FromLogLine("20260314 09:26:53:589\tp\tN\t5\tA\tNOISE\t1.80\t1");
    EXPECT_EQ(record.Kind, 0);
}

TEST(MMLogEntry, GetField)
{
    EXPECT_EQ(GetField("a\tb\tc", '\t', 0), "a");
    EXPECT_EQ(GetField("a\tb\tc", '\t', 2), "c");
    EXPECT_EQ(GetField("a\tb\tc", '\t', 3), "");
    EXPECT_EQ(GetField("a\t\tc", '\t', 1), "");
    EXPECT_EQ(GetField("", '\t', 0), "");
}

TEST(MMLogEntry, IsCommFailure)
{
    const struct {
        char kind;
        const char* value;
        bool failure;
    } cases[] = {
        {'+', "", true},
        {'+', "Failover to 10.0.0.2:4001", true},
        {'M', "No Response", true},
        {'M', "Modem TIMEOUT", true},
        {'M', "error Port is already open", true},
        {'M', "Cannot open port COM3", true},
        {'M', "-85 from 12", false},
        {':', "", false},
        {'M', "no respons", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Record(c.kind, 0x1050, c.value).IsCommFailure(), c.failure);
    }
}

TEST(MMLogEntry, RecordAndPollItemShareTheSeriesKey)
{
    const struct {
        const char* row;
        uint16_t itemId;
        const char* itemValue;
        uint16_t recordId;
        const char* partner;
        const char* key;
    } cases[] = {
        {"parameter", 0x1050, "", 0x1050, "", "MODEM01.80"},
        {"link check becomes a link record", 0x1C0E, "12", 0x1037, "12", "MODEM0linkaddr12"},
        {"no parameter", 0xFFFF, "", 0xFFFF, "", "MODEM015.4095"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        TMPollItem item;
        item.TargetID = "MODEM0";
        item.KYVID = static_cast<int16_t>(c.itemId);
        item.Value = c.itemValue;
        TMMLogEntry record = Record('M', c.recordId, "1");
        record.Modem.ModemID = "MODEM0";
        record.Partner = c.partner;
        EXPECT_EQ(item.SeriesKey(), c.key);
        EXPECT_EQ(record.SeriesKey(), c.key);
    }
}

TEST(MMLogEntry, ValueAndStatusTexts)
{
    ScopedIdentifierFile identifiers;
    TMMLogEntry link = ValueRecord(0x1037, "-85 from 12");
    link.OtherModem.Name = "Hill";
    EXPECT_EQ(link.ValueText(), "-85dBm from Hill");
    EXPECT_EQ(ValueRecord(0x1050, "125").ValueText(), "12.5V");
    EXPECT_EQ(ValueRecord(0x1050, "No response").ValueText(), "No response");
    EXPECT_EQ(ValueRecord(0x1037, "NA").ValueText(), "NA");
    EXPECT_EQ(ValueRecord(0x1234, "7").ValueText(), "7");

    const TMMLogEntry record = ValueRecord(0x1050, "125");
    const TDateTime later = record.Time + 1 + EncodeTime(1, 2, 3, 0); // a day and more
    EXPECT_EQ(record.StatusText(later), "North\r\nRelay 12\r\n1.80\r\nVoltage\r\n01:02:03\r\n12.5V");
}

TEST(MMonitoringSettings, LogFileNames)
{
    TMMonitoringSettings settings;
    settings.LogDir = "/var/log/tirax/";
    const TDateTime day = EncodeDate(2026, 1, 2) + EncodeTime(23, 59, 59, 999);
    EXPECT_EQ(settings.LogFileName(lkComm, day), "/var/log/tirax/varovuza_Main_20260102.log");
    EXPECT_EQ(settings.LogFileName(lkAlarm, day), "/var/log/tirax/alarms_alr_20260102.log");
    EXPECT_EQ(settings.LogFileName(lkTrigger, day), "/var/log/tirax/triggers_tri_20260102.log");
    EXPECT_EQ(settings.LogFileName(lkAction, day), "/var/log/tirax/actions_act_20260102.log");
    EXPECT_EQ(settings.LogFileName(9, day), "/var/log/tirax/varovuza_Main_20260102.log");
    EXPECT_EQ(settings.LogFileName(lkComm, day + EncodeTime(0, 0, 0, 1)), "/var/log/tirax/varovuza_Main_20260103.log");
    settings.AlarmPrefix = "x.log";
    settings.LogDir = "";
    EXPECT_EQ(settings.LogFileName(lkAlarm, day), "x20260102.log_alr_");
}

TEST(MMLogEntry, AppendToFileAddsLines)
{
    TTempFolder folder;
    const std::string path = folder.File("varovuza_Main_20260314.log");
    const TMMLogEntry first = ValueRecord(0x1050, "125");
    const TMMLogEntry second = ValueRecord(0x1053, "31");
    EXPECT_EQ(first.AppendToFile(path), first.ToLogLine());
    second.AppendToFile(path);
    EXPECT_EQ(folder.ReadFile("varovuza_Main_20260314.log"), first.ToLogLine() + "\r\n" + second.ToLogLine() + "\r\n");
    EXPECT_THROW(first.AppendToFile(folder.File("missing/x.log")), Exception);
}

} // namespace
