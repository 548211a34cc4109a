/*
 * Covers identifiers, the definition records built on them, and the file header data. An
 * identifier packs a level into the top four bits and a number into the low twelve; its text form
 * is level, point, number. StringToIdentifier is lenient and answers 0xFFFF or raises on bad text,
 * while TryReadIdentifier reports success separately. The rest checks that choices are decoded and
 * typed along with their definition, and that header defaults stay where the node says nothing.
 */
#include "VarovUzaValue.h"

#include "Exception.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(IdentifierTextTest, TextsToIdentifiers)
{
    // 9.652 is 9 * 0x1000 + 652 = 0x928C. Parts are not checked for range: 16 * 0x1000 does not
    // fit sixteen bits, so 16.1 becomes 1, and 1.4096 gives 0x1000 + 0x1000. The 0xFFFF for
    // unusable text is also the identifier 15.4095, so the result alone does not tell them apart.
    const struct {
        const char* text;
        uint16_t id;
    } cases[] = {
        {"1.5", 0x1005},     {"12.0", 0xC000}, {"0.4095", 0x0FFF}, {"9.652", 0x928C},
        {"16.1", 0x0001},    // the level's fifth bit is lost
        {"1.4096", 0x2000},  // the number carries into the level
        {"01.005", 0x1005},  {"1.", 0xFFFF},   {"15", 0xFFFF},     {"", 0xFFFF},
        {"123.4", 0xFFFF},   // point at the fourth character
        {"1005", 0xFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringToIdentifier(c.text), c.id) << c.text;
    }
}

TEST(IdentifierTextTest, NonNumericPartsRaise)
{
    // These texts raise instead of giving 0xFFFF, so a caller has to expect both kinds of failure.
    for (const char* text : {"x.5", "1.x", "1.5a", "12.", "1.-"}) {
        EXPECT_THROW(StringToIdentifier(text), EConvertError) << text;
    }
}

TEST(IdentifierTextTest, OnlyTheWrittenFormIsAnIdentifier)
{
    const struct {
        const char* text;
        bool read;
        uint16_t id;
    } cases[] = {
        {"1.5", true, 0x1005},       {"15.4095", true, 0xFFFF},      {"0.0", true, 0},
        {"01.005", true, 0x1005},    {"1000000.1000000", false, 0},  {"16.0", false, 0},
        {"1.4096", false, 0},        {"", false, 0},                 {"1.", false, 0},
        {".5", false, 0},            {"1.x", false, 0},              {"1.-5", false, 0},
        {"1005", false, 0},          {"1.5.1", false, 0},            {" 1.5", false, 0},
    };
    for (const auto& c : cases) {
        // The start value 0x4242 shows that a refused text leaves the output untouched.
        uint16_t id = 0x4242;
        EXPECT_EQ(TryReadIdentifier(c.text, id), c.read) << c.text;
        EXPECT_EQ(id, c.read ? c.id : 0x4242) << c.text;
    }
}

TEST(IdentifierTextTest, IdentifiersToTextsAndGroups)
{
    const struct {
        uint16_t id;
        const char* text;
        int group;
    } cases[] = {{0x1005, "1.5", 1}, {0xFFFF, "15.4095", 15}, {0x0000, "0.0", 0}, {0x928C, "9.652", 9}, {0x0FFF, "0.4095", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(IdentifierToString(c.id), c.text);
        // The group is the top four bits: 0x928C >> 12 is 9.
        EXPECT_EQ(GetIdentifierGroup(c.id), c.group);
        EXPECT_EQ(StringToIdentifier(c.text), c.id);
    }
    EXPECT_EQ(IdentifierToString(StringToIdentifier("01.005")), "1.5");
}

TEST(VarovUzaValueTest, NewDefinitionIsEmpty)
{
    const TVarovUzaValue value(0x1190);
    EXPECT_EQ(value.Id, 0x1190);
    EXPECT_EQ(value.GetIdText(), "1.400");
    EXPECT_EQ(value.GetId(), 0x1190);
    EXPECT_EQ(value.Type, vtNONE);
    EXPECT_EQ(value.Kind, 0);
    EXPECT_EQ(value.GetDescription(), "");
    EXPECT_FALSE(value.Readable);
    EXPECT_FALSE(value.Writable);
    EXPECT_EQ(value.GetChoiseCount(), 0u);
}

TEST(VarovUzaValueTest, ChoicesDecodeEscapedValuesAndKeepDescriptions)
{
    TVarovUzaValue value(0x110B);
    value.AddChoise("\\00\\05", "five");
    value.AddChoise("\\0A\\0b\\0C\\0D\\0E", "five bytes");
    // An escape takes a backslash and two hex digits; with one digit here the text stays as it is.
    value.AddChoise("A\\4", "not an escape");
    const TVarovUzaStaticChoises& choices = value.StaticChoises;
    ASSERT_EQ(value.GetChoiseCount(), 3u);
    EXPECT_EQ(choices.GetValue(0).strGetString(), std::string("\x00\x05", 2));
    EXPECT_EQ(choices.GetValue(0).u32GetValue(), 5u);
    EXPECT_EQ(choices.GetValue(1).u32GetValue(), 0u); // more than 4 bytes
    EXPECT_EQ(choices.GetValue(2).strGetString(), "A\\4");
    EXPECT_EQ(ChoiseDescriptionText(choices, 1), "five bytes");
    EXPECT_EQ(choices.GetDescription(0).strGetString(), "five");
}

TEST(VarovUzaValueTest, ChoicesOutOfRangeAreEmpty)
{
    TVarovUzaValue value(0x110B);
    value.AddChoise("\\01", "one");
    // With one choice, index 0 is the last valid one. Past it the object lookup gives null, while
    // the value and description lookups give empty strings.
    EXPECT_EQ(value.StaticChoises.GetChoise(1), nullptr);
    EXPECT_EQ(value.StaticChoises.GetValue(1).u32GetLength(), 0u);
    EXPECT_EQ(value.StaticChoises.GetDescription(7).u32GetLength(), 0u);
    EXPECT_EQ(ChoiseDescriptionText(value.StaticChoises, 1), "");
    value.StaticChoises.Clear();
    EXPECT_EQ(value.GetChoiseCount(), 0u);
}

TEST(VarovUzaValueTest, TypeReachesEveryChoice)
{
    TVarovUzaValue value(0x1C00);
    value.AddChoise("\\00", "No");
    value.SetTypeByName("BOOLEAN");
    // One choice is added before the type is set and one after; both must carry it, so AddChoise
    // hands on the current type and SetTypeByName reaches back to those present.
    value.AddChoise("\\01", "Yes");
    EXPECT_EQ(value.Type, vtBOOLEAN);
    EXPECT_EQ(value.StaticChoises.GetChoise(0)->Type, vtBOOLEAN);
    EXPECT_EQ(value.StaticChoises.GetChoise(1)->Type, vtBOOLEAN);

    value.SetType(vtUINT8);
    EXPECT_EQ(value.StaticChoises.GetChoise(0)->Type, vtUINT8);
    EXPECT_EQ(value.StaticChoises.GetChoise(1)->Type, vtUINT8);

    value.SetTypeByName("boolean"); // names are exact
    EXPECT_EQ(value.Type, vtNONE);
    EXPECT_EQ(value.StaticChoises.GetChoise(1)->Type, vtNONE);
}

TEST(VarovUzaErrorTest, KeepsTheValueBytesUndecoded)
{
    const TVarovUzaError error("\\02", "Access denied");
    EXPECT_EQ(error.Value.strGetString(), "\\02");
    EXPECT_EQ(error.Text.strGetString(), "Access denied");
}

TEST(VarovUzaFileInfoTest, DefaultsAndReading)
{
    TVarovUzaFileInfo info;
    char today[64] = {};
    const std::time_t now = std::time(nullptr);
    // %x follows the current locale, so the expected date is formatted the same way instead of
    // being spelled out.
    std::strftime(today, sizeof today, "%x", std::localtime(&now));
    EXPECT_EQ(info.GetVersion(), "v0.00");
    EXPECT_EQ(info.CreationDate, today);
    EXPECT_EQ(info.ModificationDate, "");
    EXPECT_EQ(info.IdCount, "0");
    EXPECT_EQ(info.ErrorCount, "0");

    // The node holds no creation date and no error count, so those two keep their defaults after
    // Read.
    TXMLNode node;
    node.AddAttribute("VERSION", "v1.07");
    node.AddAttribute("KYV_ID_COUNT", "12");
    node.AddAttribute("KYV_ID_COUNT", "13"); // the first line counts
    node.AddAttribute("MODIFICATION_DATE", "2024-02-01");
    info.Read(&node);
    EXPECT_EQ(info.GetVersion(), "v1.07");
    EXPECT_EQ(info.IdCount, "12");
    EXPECT_EQ(info.ModificationDate, "2024-02-01");
    EXPECT_EQ(info.CreationDate, today);
    EXPECT_EQ(info.ErrorCount, "0");
}

} // namespace
