#include "MMLogEntry.h"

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

} // namespace
