/*
 * Exercises TKYVParameter, a record of one length byte, a two-byte identifier and the value bytes,
 * through the bytes, texts and statuses it reports. The identifier selects a value type from the
 * loaded identifier table, and that type decides how SetValue turns text into bytes and GetValue
 * turns bytes into text, so an identifier has to be set before a text value. The conversion tests
 * take each direction alone, then round trips, then the strict check IsExactValueText, which
 * refuses texts that SetValue would quietly replace by a fallback. Most tests walk a table of rows
 * with one loop. The two plain TEST cases load their own identifier files, because they need a
 * different table or a change of table; the others use the fixture's table.
 */
#include "KYVParameter.h"

#include "Exception.h"
#include "KYVIdentifiers.h"
#include "support/FrameBytes.h"
#include "support/IdentifierFixture.h"
#include "support/ParameterTypesTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// The fixture file defines 2.<n> with value type n for every type, plus the few real parameters
// whose identifiers the conversions and the built-in choices name.
using ParameterTest = ParameterTypesTable;

// An identifier holds its group in the top four bits and its number in the lower twelve, so type n
// becomes 2.n: type 5 would give 0x2005. The OR works as long as the type value stays below
// 0x1000; a larger one would change the group.
uint16_t TypeId(TKYVValueType type) { return static_cast<uint16_t>(0x2000 | type); }

// The value is left empty, so whatever bytes a test finds afterwards were put there by its own
// SetValue call.
TKYVParameter ParameterOfType(TKYVValueType type)
{
    TKYVParameter parameter;
    parameter.SetID(TypeId(type));
    return parameter;
}

// The raw bytes go in without any conversion, which lets a test hold values that no text would
// produce, such as a UINT16 of one byte. GetValue later interprets them by the type of the
// identifier set here.
TKYVParameter ParameterWithValue(uint16_t id, const std::string& value)
{
    TKYVParameter parameter;
    parameter.SetID(id);
    parameter.SetRawValue(value);
    return parameter;
}

// Nothing is put between the copies, so a caller includes the separator in the text and adds the
// last item itself: Repeat("0001,", 16) + "0001" is a list of 17 hops. A count of 0 gives an empty
// string.
std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// 42 pairs index=value as the text and as the bytes (index i, value 2i+1).
std::string CalibrationText()
{
    // The result runs 0=1,1=3,2=5 up to 41=83. The first pair with its comma is exactly four
    // characters, which is why tests replace it by way of substr(4).
    std::string text;
    for (int i = 0; i < 42; ++i)
        text += (i ? "," : "") + std::to_string(i) + "=" + std::to_string(2 * i + 1);
    return text;
}

// Must stay in step with CalibrationText, pair for pair, since the tests compare one against the
// other. The result has 84 bytes, and the highest value, 2 * 41 + 1 = 83, still fits a signed
// char.
std::string CalibrationBytes()
{
    std::string bytes;
    // The braces matter: they build a string from the two listed characters, zero bytes included,
    // where parentheses would select the constructor taking a count and a fill character.
    for (int i = 0; i < 42; ++i)
        bytes += std::string{static_cast<char>(i), static_cast<char>(2 * i + 1)};
    return bytes;
}

// A filter name is a two-byte number, high byte first, and a 32-byte name filled up with zeros: 2
// + 6 letters + 26 zeros = 34 bytes. These constants are built when the program starts, in the
// order they stand here.
const std::string kFilterName = "00 05 4F 66 66 69 63 65" + Repeat(" 00", 26); // 5:Office
// Fourteen bytes: two 16-bit numbers, one 16-bit value shown in hexadecimal, one signed byte,
// three unsigned bytes and four bytes shown as escapes.
const std::string kFilterHeader = "00 01 00 02 AB CD FF 07 08 09 01 02 03 04";
// The text of kFilterHeader, field by field: 00 01 is 1, 00 02 is 2, AB CD stays hexadecimal, FF
// is -1 as a signed byte, and the last four bytes form a single item without commas between them.
const std::string kFilterHeaderText = "1,2,ABCD,-1,7,8,9,\\01\\02\\03\\04";
// Ten lines of four bytes each, 40 bytes in all, of which the first alone is not zero.
const std::string kFilterLines = "01 02 03 04" + Repeat(" 00", 36);
// Commas separate lines, not bytes, so the text has ten items of four escapes each, and the nine
// zero lines are written out too.
const std::string kFilterLinesText = "\\01\\02\\03\\04" + Repeat(",\\00\\00\\00\\00", 9);

TEST_F(ParameterTest, NewParameter)
{
    // An identifier of 0xFFFF splits into group 15 and number 0xFFF = 4095. The length byte counts
    // the two identifier bytes as well as the value, so an empty value gives 2 and the wire form
    // is three bytes long.
    TKYVParameter parameter;
    EXPECT_EQ(parameter.GetID(), 0xFFFF);
    EXPECT_EQ(parameter.GetLengthByte(), 2);
    EXPECT_EQ(parameter.GetValueLength(), 0);
    EXPECT_EQ(parameter.GetIDText(), "15.4095");
    EXPECT_EQ(parameter.GetStatus(), psNoError);
    EXPECT_EQ(BytesToHex(parameter.GetWireData()), "02 FF FF");
}

TEST_F(ParameterTest, IdentifierTexts)
{
    // The number is added to the group rather than masked: 1.5000 is 0x1000 + 0x1388 = 0x2388,
    // which lands in group 2. A two-digit group or a missing dot gives 0, an unreadable group
    // counts as 1, and an unreadable number becomes 0xFFF.
    const struct {
        const char* text;
        uint16_t id;
    } cases[] = {{"1.33", 0x1021}, {"12.5", 0}, {"133", 0}, {"x.5", 0x1005}, {"1.5000", 0x2388}, {"1.x", 0x1FFF}};
    for (const auto& c : cases) {
        TKYVParameter parameter;
        parameter.SetIDText(c.text);
        EXPECT_EQ(parameter.GetID(), c.id) << c.text;
    }
}

TEST_F(ParameterTest, IdentifierAndNameLookup)
{
    // 0x1021 is group 1 and number 0x021 = 33, so 1.33 in text. Name and type come from the
    // identifier table and not from the record.
    TKYVParameter parameter;
    parameter.SetID(0x1021);
    EXPECT_EQ(parameter.GetStatus(), psNoError);
    EXPECT_EQ(parameter.GetName(), "Supply Voltage");
    EXPECT_EQ(parameter.GetTypeName(), "UINT16");

    // An identifier missing from the table is kept, but it has type vtNONE, so the SetValue below
    // has no conversion to use and stores no bytes.
    parameter.SetID(0x3001);
    EXPECT_EQ(parameter.GetStatus(), psUnknownID);
    EXPECT_EQ(parameter.GetStatusText(), "Unknown ID");
    EXPECT_EQ(parameter.GetName(), "Unknown ID");
    EXPECT_EQ(parameter.GetType(), vtNONE);
    parameter.SetValue("5");
    EXPECT_EQ(parameter.GetRawValue(), "");
}

TEST_F(ParameterTest, ValueLengths)
{
    TKYVParameter parameter;
    // 253 is the longest value a record can hold: with the two identifier bytes the length byte
    // reaches 255, the most one byte can carry.
    parameter.SetValueLength(253);
    EXPECT_EQ(parameter.GetLengthByte(), 255);
    EXPECT_EQ(parameter.GetStatus(), psNoError);
    // A length that does not fit sets the status and leaves the length byte as it was, rather than
    // letting 254 + 2 = 256 wrap round to 0.
    parameter.SetValueLength(254);
    EXPECT_EQ(parameter.GetStatus(), psIncorrectLength);
    EXPECT_EQ(parameter.GetLengthByte(), 255);

    // Raw bytes that are too long are refused as a whole; they are not cut to 253.
    parameter.SetRawValue(std::string(254, 'a'));
    EXPECT_EQ(parameter.GetStatus(), psIncorrectLength);
    EXPECT_EQ(parameter.GetRawValue(), "");

    // A length byte below 2 does not even cover the identifier. The value length is then 0, not 1
    // - 2 = -1.
    parameter.SetLengthByte(1);
    EXPECT_EQ(parameter.GetValueLength(), 0);
}

TEST_F(ParameterTest, WireDataOfTwoBytesKeepsTheRecord)
{
    TKYVParameter parameter;
    // Length byte 4 covers the identifier 10 21 and the two value bytes 01 2C, which are 0x012C =
    // 300.
    parameter.SetWireData(HexToBytes("04 10 21 01 2C"));
    // Two bytes cannot hold a length byte and a whole identifier, so this call must change
    // nothing, not even the length byte that it could have read.
    parameter.SetWireData(HexToBytes("09 99"));
    EXPECT_EQ(BytesToHex(parameter.GetWireData()), "04 10 21 01 2C");
    EXPECT_EQ(parameter.GetValue(), "300");

    // Assignment and copy construction are checked apart, because each could lose bytes on its
    // own; both must carry the complete record.
    TKYVParameter copy;
    copy = parameter;
    EXPECT_EQ(BytesToHex(copy.GetWireData()), "04 10 21 01 2C");
    EXPECT_EQ(BytesToHex(TKYVParameter(parameter).GetWireData()), "04 10 21 01 2C");
}

// Validity takes two conditions: the length claimed by the length byte must suit the type, and
// that many bytes must really be present. A STRING with length byte 07 claims 7 - 2 = 5 bytes and
// fails when it holds 4. A filter name may have 3 to 34 bytes, so length byte 24 (36 - 2 = 34)
// passes and 25 does not.
TEST_F(ParameterTest, IsValidLength)
{
    const struct {
        const char* what;
        TKYVValueType type;
        std::string record; // length byte, identifier and value, identifier filled in below
        bool valid;
    } cases[] = {
        {"UINT16 of 2 bytes", vtUINT16, "04 00 00 01 2C", true},
        {"UINT16 of 3 bytes", vtUINT16, "05 00 00 01 2C 00", false},
        {"STRING as held", vtSTRING, "06 00 00 41 42 43 44", true},
        {"STRING claims 5, holds 4", vtSTRING, "07 00 00 41 42 43 44", false},
        {"UINT8 claims 1, holds 0", vtUINT8, "03 00 00", false},
        {"PACKET FILTER NAME of 2", vtPACKET_FILTER_NAME, "04 00 00 00 05", false},
        {"PACKET FILTER NAME of 3", vtPACKET_FILTER_NAME, "05 00 00 00 05 41", true},
        {"PACKET FILTER NAME of 34", vtPACKET_FILTER_NAME, "24 00 00 " + kFilterName, true},
        {"PACKET FILTER NAME of 35", vtPACKET_FILTER_NAME, "25 00 00 " + kFilterName + " 00", false},
        {"DATETIME never", vtDATETIME, "0A 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string record = HexToBytes(c.record);
        // Bytes 1 and 2 are the identifier, high byte first. Filling them in here keeps the rows
        // free of type numbers, but a row needs at least three bytes for these writes to stay
        // inside the string.
        record[1] = static_cast<char>(TypeId(c.type) >> 8);
        record[2] = static_cast<char>(TypeId(c.type) & 0xFF);
        TKYVParameter parameter;
        parameter.SetWireData(record);
        EXPECT_EQ(parameter.IsValidLength(), c.valid);
        // The status is read after IsValidLength, so the row also pins that a failed check is
        // recorded in the parameter and a passed one leaves it without an error.
        EXPECT_EQ(parameter.GetStatus(), c.valid ? psNoError : psIncorrectLength);
        if (!c.valid) {
            EXPECT_EQ(parameter.GetValue(), "");
        }
    }
}

// Value bytes read as text, in the forms the views, logs and the serial server show.
TEST_F(ParameterTest, BytesToText)
{
    // Numbers are stored high byte first and signed ones in two's complement: FF 38 is 65336 -
    // 65536 = -200. A BOOLEAN is True for 1 alone, so 02 reads False. A BYTE is shown in
    // hexadecimal, padded to two places with a space, so 05 becomes a space and 5.
    const struct {
        TKYVValueType type;
        // The order of the bytes is often not that of the text. In 00 07 B5 A6 C4 the sender 7
        // comes first, then B5 = 181 - 256 = -75, then the minimum A6 = -90 before the maximum C4
        // = -60. A source route stores its four-byte number, a hop count and two bytes per hop,
        // but the text puts the hops in front.
        std::string bytes;
        // Some incomplete values still read without an error: an identifier list of 10 21 10 takes
        // the missing last byte as 0 and shows 1.0 at the end. Alarm bits count from the top, so
        // A0 = 1010 0000 names the first and the third alarm, and 1F, with the top three bits
        // clear, names none.
        std::string text;
    } cases[] = {
        {vtUINT8, "C8", "200"},
        {vtUINT16, "01 2C", "300"},
        {vtUINT32, "FF FF FF FF", "4294967295"},
        {vtBOOLEAN, "01", "True"},
        {vtBOOLEAN, "02", "False"},
        {vtINT8, "80", "-128"},
        {vtINT16, "FF 38", "-200"},
        {vtINT32, "FF FF FF FF", "-1"},
        {vtWORD, "05 A0", "05a0"},
        {vtSTRING, "48 69 20 21", "Hi !"},
        {vtRSSI_RECORD_TYPE_1, "00 07 B5 A6 C4", "-75 dBm, From 7 Max/Min -60/-90"},
        {vtRSSI_RECORD_TYPE_2, "01 0C AB", "-85 dBm, From 268"},
        {vtBYTE, "80", "80"},
        {vtBYTE, "05", " 5"},
        {vtVIRTUAL_ROUTE, "01 00 00 00 2A 00 05", "01:0000002A:0005"},
        {vtSOURCE_ROUTE, "00 00 00 09 02 00 05 00 07", "0005,0007:00000009"},
        {vtSOURCE_ROUTE, "00 00 00 09 00", ":00000009"},
        {vtSOURCE_ROUTE, "00 00", ""},
        {vtIDENTIFIER_LIST, "10 21 10 37", "1.33,1.55"},
        {vtIDENTIFIER_LIST, "10 21 10", "1.33,1.0"},
        {vtDATE, "33 31 31 32 32 30 32 34", "31122024"},
        {vtALARM_BITS_1, "A0", "\"SWR Alarm\",\"PA Temp Alarm\""},
        {vtALARM_BITS_1, "1F", ""},
        {vtDIAGNOSTICS_MESSAGE_1, "00 0C AB 00 7D 40", "-85 dBm, From 12, 125, \"WakeUp Alarm\""},
        {vtRSSI_CALIBRATION_VALUES, BytesToHex(CalibrationBytes()), CalibrationText()},
        {vtACCESS_1, "03 61 62 63 64 65 66 67 68", "3:abcdefgh"},
        {vtPACKET_FILTER_NAME, kFilterName, "5:Office"},
        {vtPACKET_FILTER_NAME, "01 00 41", "256:A"},
        {vtPACKET_FILTER_HEADER, kFilterHeader, kFilterHeaderText},
        {vtPACKET_FILTER_LINES, kFilterLines, kFilterLinesText},
        {vtMIXED_STRING, "41 0A C8", "\\41\\0A\\C8"},
        {vtPACKET_FILTER_EXTENSION, "01 00 00 00 00 00 00 00 00 FF", "\\01\\00\\00\\00\\00\\00\\00\\00\\00\\FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueTypeName(c.type) + " " + c.bytes);
        // Each row gets a new parameter, so a status left by one conversion cannot reach the next
        // row.
        TKYVParameter parameter = ParameterWithValue(TypeId(c.type), HexToBytes(c.bytes));
        EXPECT_EQ(parameter.GetValue(), c.text);
        EXPECT_EQ(parameter.GetStatus(), psNoError);
    }
}

TEST_F(ParameterTest, UnreadableValuesGiveEmptyTextAndStatus)
{
    // Empty text alone does not prove a failure, since an empty STRING also reads as empty; the
    // status is what tells them apart. The rows cover types without a text form, values too short
    // for their type, and source routes whose hop count is more than the bytes present or above
    // 16.
    const struct {
        TKYVValueType type;
        std::string bytes;
    } cases[] = {
        {vtNONE, "01"},
        {vtUINT64, "00 00 00 00 00 00 00 01"},
        {vtDATETIME, "00"},
        {vtPACKET_FILTER_EXTENSION, "00 00 00 00 00 00 00 00 00"},
        {vtSOURCE_ROUTE, "00 00 00 09 02 00 05"},                                        // count says 2, holds 1
        {vtSOURCE_ROUTE, "00 00 00 09 11" + Repeat(" 00 01", 17)},                        // 17 hops
        {vtUINT16, "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueTypeName(c.type) + " " + c.bytes);
        TKYVParameter parameter = ParameterWithValue(TypeId(c.type), HexToBytes(c.bytes));
        // GetValue must come first here, because the row is about the status that reading the
        // value leaves behind.
        EXPECT_EQ(parameter.GetValue(), "");
        EXPECT_EQ(parameter.GetStatus(), psIncorrectLength);
    }
}

// Texts written back into value bytes, the fallbacks for unreadable texts included.
TEST_F(ParameterTest, TextToBytes)
{
    // SetValue is lenient with numbers: a text it cannot use becomes a fallback value without an
    // exception, and the fallback depends on the type. Text abc gives 0 for UINT8 but FF, that is
    // -1, for INT8. INT32 follows the C prefixes, so 0x10 is 16 and 010 is octal 8, while UINT8
    // also takes $FF as hexadecimal. UINT32 drops a fraction, so 12.7 is stored as 12 = 0C.
    const struct {
        TKYVValueType type;
        // Composite texts have rules of their own. In a source route the last number after a colon
        // counts, so 0005:00000001,0007:00000002 stores 00 00 00 02. An identifier list ends at
        // the first entry it cannot read: 1.33 12.5 1.55 leaves just 10 21. Alarm names are
        // searched for within the text with their case respected, so brackets do no harm, but swr
        // alarm sets no bit.
        std::string text;
        // Fallback bytes can be printable characters: an impossible date becomes eight times 30,
        // the digit 0, and an access text of the wrong length eight times 78, the letter x. Short
        // filter lines and a short end of a filter header are filled with zeros. A text lacking a
        // needed separator, such as a filter name without its colon, stores no bytes.
        std::string bytes;
    } cases[] = {
        {vtUINT8, "200", "C8"},
        {vtUINT8, "$FF", "FF"},
        {vtUINT8, "256", "00"},
        {vtUINT8, "abc", "00"},
        {vtUINT16, "300", "01 2C"},
        {vtUINT16, "65536", "00 00"},
        {vtUINT32, "4294967295", "FF FF FF FF"},
        {vtUINT32, "12.7", "00 00 00 0C"},
        {vtUINT32, "abc", "00 00 00 00"},
        {vtBOOLEAN, "1", "01"},
        {vtBOOLEAN, "True", "01"},
        {vtBOOLEAN, "TRUE", "01"},
        {vtBOOLEAN, "yes", "00"},
        {vtBOOLEAN, "2", "00"},
        {vtINT8, "-128", "80"},
        {vtINT8, "150", "00"},
        {vtINT8, "abc", "FF"},
        {vtINT16, "-200", "FF 38"},
        {vtINT16, "abc", "FF FF"},
        {vtINT32, "-1", "FF FF FF FF"},
        {vtINT32, "0x10", "00 00 00 10"},
        {vtINT32, "010", "00 00 00 08"},
        {vtINT32, "x", "00 00 00 00"},
        {vtWORD, "05a0", "05 A0"},
        {vtWORD, "05", "05 00"},
        {vtWORD, " 05a0", "00 00"},
        {vtSTRING, "Hi !", "48 69 20 21"},
        {vtRSSI_RECORD_TYPE_1, "-75 dBm, From 7 Max/Min -60/-90", "00 07 B5 A6 C4"},
        {vtRSSI_RECORD_TYPE_1, "-75", "FF FF B5 00 00"},
        {vtRSSI_RECORD_TYPE_1, "weak", "00 00 00 00 00"},
        {vtRSSI_RECORD_TYPE_2, "-85 dBm, From 268", "01 0C AB"},
        {vtRSSI_RECORD_TYPE_2, "-85", "FF FF 00"},
        {vtRSSI_RECORD_TYPE_2, "", "00 00 00"},
        {vtBYTE, " 80 ", "80"},
        {vtBYTE, "100", "00"},
        {vtBYTE, "zz", "00"},
        {vtVIRTUAL_ROUTE, "01:0000002A:0005", "01 00 00 00 2A 00 05"},
        {vtVIRTUAL_ROUTE, "1:2", "00 00 00 00 00 00 00"},
        {vtSOURCE_ROUTE, "0005,0007:00000009", "00 00 00 09 02 00 05 00 07"},
        {vtSOURCE_ROUTE, ":00000009", "00 00 00 09 00"}, // as a route of no hops reads
        {vtSOURCE_ROUTE, "0005,:00000009", "00 00 00 09 02 00 05 00 00"},
        {vtSOURCE_ROUTE, "0005:00000001,0007:00000002", "00 00 00 02 02 00 05 00 07"},
        {vtSOURCE_ROUTE, "0005,zz", "00 00 00 00 00"},
        {vtSOURCE_ROUTE, "", ""},
        {vtIDENTIFIER_LIST, "1.33,1.55", "10 21 10 37"},
        {vtIDENTIFIER_LIST, "1.33 12.5 1.55", "10 21"},
        {vtIDENTIFIER_LIST, "1.33,1.x", "10 21"},
        {vtDATE, "31122024", "33 31 31 32 32 30 32 34"},
        {vtDATE, "32122024", "30 30 30 30 30 30 30 30"},
        {vtDATE, "3112202", "30 30 30 30 30 30 30 30"},
        {vtDATE, "00000000", "30 30 30 30 30 30 30 30"},
        {vtDATETIME, "31122024 10:00", ""},
        {vtALARM_BITS_1, "SWR Alarm", "80"},
        {vtALARM_BITS_1, "[PA Temp Alarm]+SWR Alarm!", "A0"},
        {vtALARM_BITS_1, "swr alarm", "00"},
        {vtDIAGNOSTICS_MESSAGE_1, "-85 dBm, From 12, 125, \"WakeUp Alarm\"", "00 0C AB 00 7D 40"},
        {vtDIAGNOSTICS_MESSAGE_1, "-85 dBm, From 12, 125", ""},
        {vtRSSI_CALIBRATION_VALUES, CalibrationText(), BytesToHex(CalibrationBytes())},
        {vtRSSI_CALIBRATION_VALUES, "1=2", ""},
        // An index given twice takes the value of its first pair.
        {vtRSSI_CALIBRATION_VALUES, "1=9," + CalibrationText().substr(4), "01 09 01 09 " + BytesToHex(CalibrationBytes().substr(4))},
        {vtACCESS_1, "3:abcdefgh", "03 61 62 63 64 65 66 67 68"},
        {vtACCESS_1, "3:abc", "78 78 78 78 78 78 78 78"},
        {vtPACKET_FILTER_NAME, "5:Office", kFilterName},
        {vtPACKET_FILTER_NAME, "Office", ""},
        {vtPACKET_FILTER_HEADER, kFilterHeaderText, kFilterHeader},
        {vtPACKET_FILTER_HEADER, "1,2,ABCD,-1,7,8,9,\\01", "00 01 00 02 AB CD FF 07 08 09 01 00 00 00"},
        {vtPACKET_FILTER_HEADER, "1,2", ""},
        {vtPACKET_FILTER_LINES, "\\01\\02\\03\\04", kFilterLines},
        {vtPACKET_FILTER_LINES, "\\01", "01" + Repeat(" 00", 39)},
        {vtMIXED_STRING, "\\41\\0A\\C8", "41 0A C8"},
        {vtNONE, "5", ""},
        {vtUINT64, "5", ""},
        {vtPACKET_FILTER_EXTENSION, "\\01\\02\\03\\04\\05\\06\\07\\08\\09\\FF", "01 02 03 04 05 06 07 08 09 FF"},
        {vtPACKET_FILTER_EXTENSION, "", ""}, // a stored "" is no bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueTypeName(c.type) + " \"" + c.text + "\"");
        TKYVParameter parameter = ParameterOfType(c.type);
        parameter.SetValue(c.text);
        EXPECT_EQ(BytesToHex(parameter.GetRawValue()), c.bytes);
        // The length byte is kept apart from the bytes, so SetValue has to update both; a mismatch
        // would make the record invalid on the wire.
        EXPECT_EQ(parameter.GetValueLength(), static_cast<int>(parameter.GetRawValue().size()));
    }
}

TEST_F(ParameterTest, LongValuesFitTheirRecordOrRaise)
{
    // Every byte of a mixed string is three characters of text; the value, not the text, counts.
    TKYVParameter mixed = ParameterOfType(vtMIXED_STRING);
    // 253 escapes are 759 characters of text but 253 bytes, exactly the limit. A check on the text
    // length would refuse this value.
    mixed.SetValue(Repeat("\\41", 253));
    EXPECT_EQ(mixed.GetRawValue(), std::string(253, 'A'));
    EXPECT_EQ(mixed.GetValue(), Repeat("\\41", 253));

    TKYVParameter text = ParameterOfType(vtSTRING);
    text.SetValue(std::string(253, 'a'));
    EXPECT_EQ(text.GetLengthByte(), 255);

    // Each row is one step over a limit: 127 identifiers of two bytes make 254 bytes, 17 hops
    // exceed 16, a name of 33 bytes exceeds 32, and an eleventh filter line exceeds ten. Here
    // SetValue raises instead of cutting the value, unlike its fallbacks for unreadable texts.
    const struct {
        TKYVValueType type;
        std::string text;
        const char* message;
    } cases[] = {
        {vtSTRING, std::string(254, 'a'), "too long: 254 bytes"},
        {vtMIXED_STRING, Repeat("\\41", 254), "too long: 254 bytes"},
        {vtIDENTIFIER_LIST, Repeat("1.1,", 126) + "1.1", "too long: 254 bytes"},
        {vtSOURCE_ROUTE, Repeat("0001,", 16) + "0001", "Too many source route hops: 17"},
        {vtPACKET_FILTER_NAME, "5:" + std::string(33, 'n'), "Packet filter name too long: 33 bytes"},
        {vtPACKET_FILTER_LINES, Repeat("\\00\\00\\00\\00,", 10) + "\\01", "Too many packet filter lines: 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueTypeName(c.type));
        TKYVParameter parameter = ParameterOfType(c.type);
        try {
            parameter.SetValue(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
        }
        // The exception must leave the record as it was before the call, which here means empty
        // and not partly filled.
        EXPECT_EQ(parameter.GetValueLength(), 0);
    }
    // A name of 32 bytes fills its field and leaves no zero to mark the end, so reading must stop
    // at the field's length.
    TKYVParameter name = ParameterOfType(vtPACKET_FILTER_NAME);
    name.SetValue("5:" + std::string(32, 'n'));
    EXPECT_EQ(name.GetValue(), "5:" + std::string(32, 'n'));
}

TEST_F(ParameterTest, UnreadableNumbersRaise)
{
    // These texts have the right number of parts, but one part is not a number, and then SetValue
    // raises. A virtual route with too few parts, such as 1:2, falls back to zeros instead. The
    // message shows the hexadecimal part in upper case, so zz is reported as ZZ.
    const struct {
        TKYVValueType type;
        const char* text;
        const char* message;
    } cases[] = {
        {vtVIRTUAL_ROUTE, "01:zz:05", "Invalid HexString 'ZZ'"},
        {vtPACKET_FILTER_NAME, "x:Office", "'x' is not a valid integer value"},
        {vtPACKET_FILTER_HEADER, "1,y,ABCD,-1,7,8,9,\\01\\02\\03\\04", "'y' is not a valid integer value"},
        {vtPACKET_FILTER_HEADER, "1,2,XY,-1,7,8,9,\\01\\02\\03\\04", "Invalid HexString 'XY'"},
    };
    for (const auto& c : cases) {
        TKYVParameter parameter = ParameterOfType(c.type);
        try {
            parameter.SetValue(c.text);
            ADD_FAILURE() << c.text;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.Message;
        }
    }
}

TEST_F(ParameterTest, TextsReadBackToTheSameBytes)
{
    // The bytes are chosen at the edges: the lowest INT16, a signal of 80 = -128, and identifiers
    // 0.4095 and 9.1. The header and the mixed string contain 2C, 20, 22 and 5C, which are comma,
    // space, quote and backslash; they survive because they are written as escapes and so cannot
    // be taken for separators.
    const struct {
        TKYVValueType type;
        std::string bytes;
    } cases[] = {
        {vtINT16, "80 00"},
        {vtWORD, "FF 01"},
        {vtRSSI_RECORD_TYPE_1, "FF FE 80 7F 80"},
        {vtVIRTUAL_ROUTE, "FF FF FF FF FF FF FF"},
        {vtSOURCE_ROUTE, "12 34 56 78 03 00 01 FF FF 00 00"},
        {vtIDENTIFIER_LIST, "0F FF 90 01"},
        {vtDIAGNOSTICS_MESSAGE_1, "00 0C AB 00 7D E0"},
        {vtPACKET_FILTER_HEADER, "FF FF 00 00 00 01 80 FF 00 01 2C 20 22 5C"},
        {vtMIXED_STRING, "00 2C 22 20 5C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueTypeName(c.type) + " " + c.bytes);
        TKYVParameter parameter = ParameterWithValue(TypeId(c.type), HexToBytes(c.bytes));
        const std::string text = parameter.GetValue();
        // A second parameter takes the text, so the bytes compared cannot be left over from the
        // first one.
        TKYVParameter written = ParameterOfType(c.type);
        written.SetValue(text);
        EXPECT_EQ(BytesToHex(written.GetRawValue()), c.bytes) << text;
    }
}

// Value bytes as modems hold them, at least one of each type that has a text form.
struct ValueBytesCase {
    TKYVValueType type;
    std::string bytes;
};

// Shared by the strict round trip over the types and the one over the sample file. A type may have
// several rows, and each is tried. Empty values and values of zeros are included because their
// texts, such as an empty text or 00000000, must pass the strict check too.
std::vector<ValueBytesCase> ValueBytesOfEveryType()
{
    return {
        {vtUINT8, "C8"},
        {vtUINT16, "01 2C"},
        {vtUINT32, "FF FF FF FF"},
        {vtBOOLEAN, "01"},
        {vtBOOLEAN, "00"},
        {vtINT8, "80"},
        {vtINT16, "FF 38"},
        {vtINT32, "80 00 00 00"},
        {vtWORD, "05 A0"},
        {vtSTRING, "52 26 44 20 22 71 22 2C"}, // R&D "q",
        {vtSTRING, ""},
        {vtRSSI_RECORD_TYPE_1, "00 07 B5 A6 C4"},
        {vtRSSI_RECORD_TYPE_2, "01 0C AB"},
        {vtBYTE, "05"},
        {vtBYTE, "FF"},
        {vtVIRTUAL_ROUTE, "01 00 00 00 2A 00 05"},
        {vtSOURCE_ROUTE, "00 00 00 09 02 00 05 00 07"},
        {vtSOURCE_ROUTE, "00 00 00 09 00"},
        {vtSOURCE_ROUTE, ""},
        {vtIDENTIFIER_LIST, "10 21 90 01 0F FF"},
        {vtDATE, "33 31 31 32 32 30 32 34"},
        {vtDATE, "30 30 30 30 30 30 30 30"}, // no date set
        {vtALARM_BITS_1, "E0"},
        {vtALARM_BITS_1, "00"},
        {vtDIAGNOSTICS_MESSAGE_1, "00 0C AB 00 7D E0"},
        {vtDIAGNOSTICS_MESSAGE_1, "00 0C AB 00 7D 00"},
        {vtRSSI_CALIBRATION_VALUES, BytesToHex(CalibrationBytes())},
        {vtRSSI_CALIBRATION_VALUES, BytesToHex(std::string(84, '\0'))}, // not calibrated
        {vtACCESS_1, "03 61 62 63 64 65 66 67 68"},
        {vtPACKET_FILTER_NAME, kFilterName},
        {vtPACKET_FILTER_NAME, "FF FF" + Repeat(" 00", 32)},
        {vtPACKET_FILTER_HEADER, kFilterHeader},
        {vtPACKET_FILTER_LINES, kFilterLines},
        {vtMIXED_STRING, "00 2C 22 20 5C FF"},
        {vtPACKET_FILTER_EXTENSION, "07 80 00 00 00 00 00 00 00 7F"},
    };
}

// Lists the types whose values GetValue cannot show and SetValue cannot fill. A new value type
// needs either an entry here or a row in ValueBytesOfEveryType; otherwise the coverage loop over
// the type numbers fails.
bool HasTextForm(TKYVValueType type)
{
    return type != vtNONE && type != vtUINT64 && type != vtDATETIME;
}

// What a modem holds, read as text, checked strictly and written back: the same bytes. This is
// the road of a value read with "kyv get" and written again with "kyv set".
void ExpectTextPassesTheCheckAndSetsTheSameBytes(uint16_t id, const std::string& bytes)
{
    TKYVParameter read = ParameterWithValue(id, bytes);
    const std::string text = read.GetValue();
    SCOPED_TRACE(read.GetIDText() + " " + read.GetTypeName() + " " + BytesToHex(bytes) + " \"" + text + "\"");
    // An ASSERT leaves just this helper, not the calling test, so after one unreadable value the
    // caller goes on with its next one.
    ASSERT_EQ(read.GetStatus(), psNoError);
    // The strict check runs on a parameter that holds no value yet, so its answer rests on the
    // identifier and the text alone.
    TKYVParameter written;
    written.SetID(id);
    std::string problem;
    EXPECT_TRUE(written.IsExactValueText(text, &problem)) << problem;
    EXPECT_EQ(problem, "");
    written.SetValue(text);
    EXPECT_EQ(BytesToHex(written.GetRawValue()), BytesToHex(bytes));
}

TEST_F(ParameterTest, ValueTextsOfEveryTypePassTheStrictCheckAndSetTheSameBytes)
{
    std::set<TKYVValueType> covered;
    for (const ValueBytesCase& c : ValueBytesOfEveryType()) {
        ExpectTextPassesTheCheckAndSetsTheSameBytes(TypeId(c.type), HexToBytes(c.bytes));
        covered.insert(c.type);
    }
    // Compares in both directions: a type with a text form must have been covered, and a type
    // without one must not appear among the rows.
    for (int type = 0; type < KYV_VALUE_TYPE_COUNT; ++type) {
        const auto valueType = static_cast<TKYVValueType>(type);
        EXPECT_EQ(covered.count(valueType) > 0, HasTextForm(valueType)) << ValueTypeName(valueType);
    }
}

// Every parameter of the sample identifier file, with its own choices: a choice parameter starts
// from the bytes of its first choice.
TEST(SampleFileParameters, ValueTextsPassTheStrictCheckAndSetTheSameBytes)
{
    // Stays alive to the end of the test, since the index loop and the conversions both read the
    // table it loads.
    ScopedIdentifierFile sample;
    std::map<TKYVValueType, std::vector<std::string>> bytesOfType;
    for (const ValueBytesCase& c : ValueBytesOfEveryType())
        bytesOfType[c.type].push_back(HexToBytes(c.bytes));
    int checked = 0;
    for (int32_t index = 0; index < TKYVIdentifiers::GetIdCount(); ++index) {
        const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfoByIndex(index);
        if (!HasTextForm(info.type))
            continue;
        TKYVParameter parameter;
        parameter.SetID(info.id);
        parameter.UpdateChoices();
        // The subscript creates an empty list for a type that has no sample bytes. The assertion
        // below catches that, where the loop over the samples would simply do nothing and pass.
        std::vector<std::string> samples = bytesOfType[info.type];
        if (parameter.GetChoiceDescriptions().Count() > 0) {
            // General sample bytes may match none of the choices, and the strict check refuses
            // such values. Setting the first description and taking the resulting bytes gives a
            // start value that the parameter accepts.
            parameter.SetValue(parameter.GetChoiceDescriptions()[0]);
            samples = {parameter.GetRawValue()};
        }
        ASSERT_FALSE(samples.empty()) << ValueTypeName(info.type);
        for (const std::string& bytes : samples)
            ExpectTextPassesTheCheckAndSetsTheSameBytes(info.id, bytes);
        ++checked;
    }
    // Guards against an empty success: if the table were missing or nearly empty, the loop would
    // check little or nothing and still pass.
    EXPECT_GT(checked, 200);

    // Texts that are not what they claim stay refused on the real parameters.
    const struct {
        const char* id;
        const char* text;
    } refused[] = {{"1.398", "abc"}, {"1.398", "70000"}, {"1.33", "-5"}, {"1.57", "Fire Alarm"},
                   {"1.55", "-85"}};
    // SetValue would turn several of these into some value, for example abc into a number, so they
    // show that the strict check does not just follow what SetValue accepts.
    for (const auto& r : refused) {
        TKYVParameter parameter;
        parameter.SetIDText(r.id);
        EXPECT_FALSE(parameter.IsExactValueText(r.text)) << r.id << " " << r.text;
    }
}

// The built-in lists apply only when the identifier file gives no choices; a BOOLEAN without
// either reads False/True.
TEST_F(ParameterTest, Choices)
{
    // The order of precedence is the file's choices, then the built-in list, then False/True for a
    // BOOLEAN. 1.3072 and 1.270 each have two candidate sources and show which one wins.
    const struct {
        uint16_t id;
        const char* descriptions;
    } lists[] = {
        {0x118F, "OFF|Source Routing|Virtual Routing|"},                     // 1.399 built in
        {0x1C00, "No|Yes|"},                                                  // 1.3072 file beats built in
        {0x110E, "OFF|ON|"},                                                  // 1.270 built-in beats BOOLEAN
        {0x1C0D, "False|True|"},                                              // 1.3085 BOOLEAN
        {0x110B, "100 mW|200 mW|500 mW|"},                                    // 1.267 file
        {0x1021, ""},                                                         // 1.33 none
        {TypeId(vtBOOLEAN), "False|True|"},
    };
    for (const auto& list : lists) {
        TKYVParameter parameter;
        parameter.SetID(list.id);
        parameter.UpdateChoices();
        std::string joined;
        for (const std::string& description : parameter.GetChoiceDescriptions())
            joined += description + "|";
        EXPECT_EQ(joined, list.descriptions) << parameter.GetIDText();
        // Descriptions and values are parallel lists matched by position, so a difference in
        // length would pair a description with the wrong value.
        EXPECT_EQ(parameter.GetChoiceValues().Count(), parameter.GetChoiceDescriptions().Count());
    }

    TKYVParameter routing;
    routing.SetID(0x118F);
    // Descriptions are found without regard to case. In the other direction, a value that is not
    // among the choices, such as 7, comes back unchanged, so it can still be shown.
    EXPECT_EQ(routing.ChoiceValueOf("source routing"), "1");
    EXPECT_EQ(routing.GetChoiceText("1"), "Source Routing");
    EXPECT_EQ(routing.GetChoiceText("7"), "7");
    routing.SetValue("Source Routing");
    // For a parameter with choices, SetValue stores the value behind the description, and GetValue
    // gives the description back instead of the number 1.
    EXPECT_EQ(BytesToHex(routing.GetRawValue()), "01");
    EXPECT_EQ(routing.GetValue(), "Source Routing");

    TKYVParameter role; // 1.409 lists "Basic - Repeater" twice: the first value wins
    role.SetID(0x1199);
    EXPECT_EQ(role.ChoiceValueOf("Basic - Repeater"), "1");

    TKYVParameter power; // 1.267: file values are escaped bytes shown as decimal
    power.SetID(0x110B);
    power.SetValue("500 mW");
    EXPECT_EQ(BytesToHex(power.GetRawValue()), "02");
    EXPECT_EQ(power.GetValue(), "500 mW");
}

TEST_F(ParameterTest, ValueAsFloat)
{
    // 00 7D is 125, and the float is 12.5 because this parameter is scaled by a tenth. GetValue
    // does not scale and shows 125.
    TKYVParameter voltage = ParameterWithValue(0x1021, HexToBytes("00 7D"));
    EXPECT_DOUBLE_EQ(voltage.GetValueAsFloat(), 12.5);

    // Of a signal record the float takes the level alone: AB = 171 - 256 = -85, without the sender
    // 00 0C.
    TKYVParameter rssi = ParameterWithValue(0x1037, HexToBytes("00 0C AB"));
    EXPECT_DOUBLE_EQ(rssi.GetValueAsFloat(), -85);
    TKYVParameter shortRssi = ParameterWithValue(0x1037, HexToBytes("00 0C"));
    EXPECT_DOUBLE_EQ(shortRssi.GetValueAsFloat(), 0);
    EXPECT_EQ(shortRssi.GetStatus(), psIncorrectLength);

    // The number stored counts, not the description that GetValue would show for it. A text that
    // is no number gives 0 without raising.
    TKYVParameter routing = ParameterWithValue(0x118F, HexToBytes("02"));
    EXPECT_DOUBLE_EQ(routing.GetValueAsFloat(), 2);
    TKYVParameter text = ParameterWithValue(TypeId(vtSTRING), "abc");
    EXPECT_DOUBLE_EQ(text.GetValueAsFloat(), 0);
}

TEST_F(ParameterTest, TextLine)
{
    TKYVParameter parameter = ParameterWithValue(0x1021, HexToBytes("00 7D"));
    EXPECT_EQ(parameter.GetText(), "Parameter ID: 1.33 Name: Supply Voltage Value: 125");
}

// The check the serial server runs before it writes a text into a modem.
TEST_F(ParameterTest, ExactValueTexts)
{
    // A text is exact when it is complete and within range for its type. SetValue would store 0
    // for a UINT8 of 256 or abc, and here both are refused. 08 fails for INT32 because a leading 0
    // means octal, which has no digit 8, and 05 fails for WORD, which needs four digits. Range
    // applies to parts as well: 100 is hexadecimal in a virtual route and does not fit its first
    // byte.
    const struct {
        uint16_t id;
        // A calibration table needs exactly 42 pairs. Putting 1=1 in place of 0=1 makes it
        // contradict the 1=3 that follows, so it is refused, while 1=3 twice says the same thing
        // and passes even though index 0 is then absent.
        std::string text;
        // For a parameter with choices both forms are exact, the description and the stored
        // number: 1.399 takes Source Routing as well as 2, but not 7, although 7 would fit its
        // type.
        bool exact;
    } cases[] = {
        {TypeId(vtUINT8), "255", true},
        {TypeId(vtUINT8), "256", false},
        {TypeId(vtUINT8), "abc", false},
        {TypeId(vtUINT8), "-1", false},
        {TypeId(vtUINT16), "65535", true},
        {TypeId(vtUINT16), "65536", false},
        {TypeId(vtUINT32), "4294967295", true},
        {TypeId(vtUINT32), "4294967296", false},
        {TypeId(vtUINT32), "12.5", false},
        {TypeId(vtUINT32), "-1", false},
        {TypeId(vtBOOLEAN), "1", true},
        {TypeId(vtBOOLEAN), "true", true},
        {TypeId(vtBOOLEAN), "False", true},
        {TypeId(vtBOOLEAN), "2", false},
        {TypeId(vtBOOLEAN), "yes", false},
        {TypeId(vtINT8), "-128", true},
        {TypeId(vtINT8), "128", false},
        {TypeId(vtINT16), "-32768", true},
        {TypeId(vtINT16), "32768", false},
        {TypeId(vtINT32), "-2147483648", true},
        {TypeId(vtINT32), "0x10", true},
        {TypeId(vtINT32), "2147483648", false},
        {TypeId(vtINT32), "08", false},
        {TypeId(vtWORD), "05a0", true},
        {TypeId(vtWORD), "05", false},
        {TypeId(vtWORD), "05a0b", false},
        {TypeId(vtSTRING), std::string(253, 's'), true},
        {TypeId(vtSTRING), std::string(254, 's'), false},
        {TypeId(vtRSSI_RECORD_TYPE_1), "-75 dBm, From 7 Max/Min -60/-90", true},
        {TypeId(vtRSSI_RECORD_TYPE_1), "-75 dBm", false},
        {TypeId(vtRSSI_RECORD_TYPE_1), "-200 dBm, From 7 Max/Min -60/-90", false},
        {TypeId(vtRSSI_RECORD_TYPE_2), "-85 dBm, From 12", true},
        {TypeId(vtRSSI_RECORD_TYPE_2), "-85", false},
        {TypeId(vtRSSI_RECORD_TYPE_2), "-85 dBm, From 70000", false},
        {TypeId(vtBYTE), " 5", true},
        {TypeId(vtBYTE), "100", false},
        {TypeId(vtBYTE), "zz", false},
        {TypeId(vtVIRTUAL_ROUTE), "01:0000002A:0005", true},
        {TypeId(vtVIRTUAL_ROUTE), "1:2", false},
        {TypeId(vtVIRTUAL_ROUTE), "100:0:0", false},
        {TypeId(vtSOURCE_ROUTE), "0005,0007:00000009", true},
        {TypeId(vtSOURCE_ROUTE), "", true},
        {TypeId(vtSOURCE_ROUTE), Repeat("0001,", 16) + "0001", false},
        {TypeId(vtSOURCE_ROUTE), "0005,zz", false},
        {TypeId(vtSOURCE_ROUTE), "0005:00000001,0007:00000002", false},
        {TypeId(vtSOURCE_ROUTE), "0005:000000001", false},
        {TypeId(vtIDENTIFIER_LIST), "1.33,1.55", true},
        {TypeId(vtIDENTIFIER_LIST), "1.5000", false},
        {TypeId(vtIDENTIFIER_LIST), "1.33,12.5", false},
        {TypeId(vtDATE), "31122024", true},
        {TypeId(vtDATE), "32122024", false},
        {TypeId(vtDATE), "00000000", true}, // no date set
        {TypeId(vtDATE), "0000000", false},
        {TypeId(vtDATE), "3112202x", false},
        {TypeId(vtDATETIME), "31122024", false},
        {TypeId(vtALARM_BITS_1), "\"SWR Alarm\",\"PA Temp Alarm\"", true},
        {TypeId(vtALARM_BITS_1), "SWR Alarm", true},
        {TypeId(vtALARM_BITS_1), "", true},
        {TypeId(vtALARM_BITS_1), "Fire Alarm", false},
        {TypeId(vtDIAGNOSTICS_MESSAGE_1), "-85 dBm, From 12, 125, \"WakeUp Alarm\"", true},
        {TypeId(vtDIAGNOSTICS_MESSAGE_1), "-85 dBm, From 12, 70000, SWR Alarm", false},
        {TypeId(vtRSSI_CALIBRATION_VALUES), CalibrationText(), true},
        {TypeId(vtRSSI_CALIBRATION_VALUES), CalibrationText() + ",", false},                // 43 items
        {TypeId(vtRSSI_CALIBRATION_VALUES), "1=1," + CalibrationText().substr(4), false},   // index 1 twice
        {TypeId(vtRSSI_CALIBRATION_VALUES), "1=3," + CalibrationText().substr(4), true},    // the same pair twice
        {TypeId(vtRSSI_CALIBRATION_VALUES), Repeat("0=0,", 41) + "0=0", true},              // an empty table
        {TypeId(vtRSSI_CALIBRATION_VALUES), "0=x," + CalibrationText().substr(4), false},
        {TypeId(vtRSSI_CALIBRATION_VALUES), "180=1," + CalibrationText().substr(4), false},
        {TypeId(vtRSSI_CALIBRATION_VALUES), "0=256," + CalibrationText().substr(4), false}, // value too big
        {TypeId(vtACCESS_1), "3:abcdefgh", true},
        {TypeId(vtACCESS_1), "3:abc", false},
        {TypeId(vtPACKET_FILTER_NAME), "5:" + std::string(32, 'n'), true},
        {TypeId(vtPACKET_FILTER_NAME), "5:" + std::string(33, 'n'), false},
        {TypeId(vtPACKET_FILTER_NAME), "x:Office", false},
        {TypeId(vtPACKET_FILTER_HEADER), kFilterHeaderText, true},
        {TypeId(vtPACKET_FILTER_HEADER), "1,2,ABCD,-1,7,8,9,\\01", false},
        {TypeId(vtPACKET_FILTER_HEADER), "1,2,ABCD,-1,7,256,9,\\01\\02\\03\\04", false},
        {TypeId(vtPACKET_FILTER_LINES), kFilterLinesText, true},
        {TypeId(vtPACKET_FILTER_LINES), kFilterLinesText + ",\\00\\00\\00\\00", false},
        {TypeId(vtMIXED_STRING), Repeat("\\41", 253), true},
        {TypeId(vtMIXED_STRING), Repeat("\\41", 254), false},
        {TypeId(vtNONE), "", false},
        {TypeId(vtUINT64), "1", false},
        {TypeId(vtPACKET_FILTER_EXTENSION), Repeat("\\00", 10), true},
        {TypeId(vtPACKET_FILTER_EXTENSION), Repeat("\\00", 9), false},
        {TypeId(vtPACKET_FILTER_EXTENSION), Repeat("\\00", 11), false},
        {TypeId(vtPACKET_FILTER_EXTENSION), "", false},
        {0x118F, "Source Routing", true}, // 1.399 built-in choices
        {0x118F, "2", true},
        {0x118F, "7", false},
        {0x1C00, "Yes", true}, // 1.3072: the file's No/Yes, so "True" would be written as 0
        {0x1C00, "True", false},
        {0x3001, "1", false}, // not defined
    };
    for (const auto& c : cases) {
        TKYVParameter parameter;
        parameter.SetID(c.id);
        std::string problem;
        EXPECT_EQ(parameter.IsExactValueText(c.text, &problem), c.exact)
            << parameter.GetIDText() << " " << parameter.GetTypeName() << " \"" << c.text << "\"";
        // The problem text is filled in for a refusal and stays empty for an accepted text, so a
        // caller can pass it on as the reason.
        EXPECT_EQ(problem.empty(), c.exact) << problem;
    }
    TKYVParameter unknown;
    unknown.SetID(0x3001);
    std::string problem;
    unknown.IsExactValueText("1", &problem);
    // An unknown identifier is reported as such, before any judgement on the text itself.
    EXPECT_EQ(problem, "Unknown ID");
}

// A file's number that its type cannot hold is told apart from a value a modem may report that is
// none of the choices, and from texts of other types.
TEST_F(ParameterTest, NumbersOfTheirType)
{
    // This check is weaker than IsExactValueText: it refuses a text just when the type is numeric
    // and cannot hold it. For 1.399 the text 7 passes here and fails there. STRING and WORD are
    // not judged as numbers, so even zz passes for a WORD.
    const struct {
        uint16_t id;
        std::string text;
        bool number;
    } cases[] = {
        {TypeId(vtUINT8), "255", true},       {TypeId(vtUINT8), "256", false},
        {TypeId(vtUINT8), "abc", false},      {TypeId(vtUINT16), "1000000", false},
        {TypeId(vtUINT32), "4294967296", false}, {TypeId(vtINT8), "-129", false},
        {TypeId(vtINT16), "-32768", true},    {TypeId(vtINT32), "2147483648", false},
        {0x118F, "Source Routing", true},     // a choice's description
        {0x118F, "7", true},                  // none of the choices, but a number of the type
        {TypeId(vtSTRING), "1000000", true},  {TypeId(vtWORD), "zz", true},
        {0x3001, "1000000", true},            // not defined: no type to judge by
    };
    for (const auto& c : cases) {
        TKYVParameter parameter;
        parameter.SetID(c.id);
        std::string problem;
        EXPECT_EQ(parameter.IsNumberOfItsType(c.text, &problem), c.number)
            << parameter.GetIDText() << " " << parameter.GetTypeName() << " \"" << c.text << "\"";
        EXPECT_EQ(problem.empty(), c.number) << problem;
    }
}

// Conversions look an identifier up once per table, not once per value: a table read again must
// still be followed at once by a parameter that converted values under the old one.
TEST(ParameterKindTest, ParametersFollowTheIdentifierTableWhenItIsReadAgain)
{
    // Declared outside the block so that the same object lives through both tables. Its identifier
    // and raw bytes are not set again, and any change in what it reports must come from the table.
    TKYVParameter parameter;
    {
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, before the lines below could use the table.
        const ScopedIdentifierFile types(TIRAX_TEST_SOURCE_DIR "/tests/fixtures/ParameterTypes.ID");
        parameter.SetID(TypeId(vtBOOLEAN));
        parameter.SetRawValue(std::string(1, '\1'));
        EXPECT_EQ(parameter.GetName(), "Type BOOLEAN");
        EXPECT_EQ(parameter.GetValue(), "True");
        // Fills the choice lists under the first table with False and True, so the later count of
        // 0 shows that they are emptied and not merely never filled.
        parameter.UpdateChoices();
        EXPECT_EQ(parameter.GetChoiceDescriptions().Count(), 2);
    }
    const ScopedIdentifierFile sample; // defines no group 2 identifiers
    EXPECT_EQ(parameter.GetName(), "Unknown ID");
    EXPECT_EQ(parameter.GetStatus(), psUnknownID);
    // The raw byte 01 was set under the old table as a BOOLEAN. Without a definition there is no
    // type to read it by, so the text must be empty and not the earlier True.
    EXPECT_EQ(parameter.GetValue(), "");
    parameter.UpdateChoices();
    EXPECT_EQ(parameter.GetChoiceDescriptions().Count(), 0);
}

} // namespace
