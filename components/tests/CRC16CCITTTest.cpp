/*
 * Pins the 16-bit CRC component down to exact results: four hex digits for the presets, for
 * parameters passed with the call and for parameters set one at a time as hex text. The known
 * answers use the customary check string "123456789". The setter tests store a text and read it
 * back through the matching getter, so they check the stored form and not a CRC. A newly built
 * component starts on pTIRAX, which the tests that set no preset rely on.
 */
#include "CRC16CCITT.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

const std::string CheckText = "123456789";

TEST(CRC16CCITT, NewComponentHasTheTiraxPreset)
{
    const TCRC16CCITT crc;
    EXPECT_EQ(crc.GetPreset(), pTIRAX);
    EXPECT_EQ(crc.strGetInitialValue(), "FFFF");
    EXPECT_EQ(crc.strGetPoly(), "1021");
    EXPECT_EQ(crc.strGetFinalXor(), "FFFF");
    EXPECT_TRUE(crc.GetReverseDatabits());
    EXPECT_TRUE(crc.GetReverseResult());
    EXPECT_EQ(crc.CountCRC(CheckText), "906E");
}

TEST(CRC16CCITT, PresetsGiveTheirCatalogueResults)
{
    const struct {
        TdPreset Preset;
        const char* Check;      // CRC of "123456789"
        const char* Empty;      // CRC of ""
        const char* Poly;
    } cases[] = {
        {pCCITT, "29B1", "FFFF", "1021"},
        {pCRC16, "2189", "0000", "8005"},  // the stored polynomial does not take part
        {pRADIO_MODEM, "6F91", "FFFF", "1021"},
        {pTIRAX, "906E", "0000", "1021"},
        {static_cast<TdPreset>(9), "906E", "0000", "1021"},
    };
    // A new component per row keeps one preset's parameters from carrying over into the next. The
    // last row casts 9 to the preset type and expects the same results as pTIRAX.
    for (const auto& c : cases) {
        TCRC16CCITT crc;
        crc.vSetPreset(c.Preset);
        EXPECT_EQ(crc.CountCRC(CheckText), c.Check) << int(c.Preset);
        EXPECT_EQ(crc.CountCRC(""), c.Empty) << int(c.Preset);
        EXPECT_EQ(crc.strGetPoly(), c.Poly) << int(c.Preset);
    }
}

TEST(CRC16CCITT, ExplicitParametersOverrideTheComponents)
{
    const TCRC16CCITT crc; // pTIRAX
    EXPECT_EQ(crc.CountCRC(CheckText, 0xFFFF, 0x1021, false, false, 0), "29B1");
    // Reflecting both data and result turns 29B1 into 6F91. The pTIRAX result differs from that by
    // its final xor alone: 6F91 xor FFFF is 906E.
    EXPECT_EQ(crc.strCountCRC(CheckText, 0xFFFF, 0x1021, true, true, 0), "6F91");
    // The parameters passed above hold for their own call; the component still counts with its
    // stored ones.
    EXPECT_EQ(crc.CountCRC(CheckText), "906E");
}

TEST(CRC16CCITT, SettersReadTheLastFourHexDigits)
{
    TCRC16CCITT crc;
    crc.vSetPreset(pCCITT);
    const struct {
        const char* Text;
        const char* Stored;
    } cases[] = {
        {"12345", "2345"}, {"1D0F", "1D0F"}, {"1d0f", "1D0F"}, {"0", "0000"}, {"", "0000"}, {"ABCDEF01", "EF01"},
    };
    // Longer texts lose their front ("12345" gives 2345), shorter ones are filled with zeros on
    // the left, and the getter answers in upper case.
    for (const auto& c : cases) {
        crc.vSetInitialValue(c.Text);
        EXPECT_EQ(crc.strGetInitialValue(), c.Stored) << c.Text;
        crc.vSetFinalXor(c.Text);
        EXPECT_EQ(crc.strGetFinalXor(), c.Stored) << c.Text;
        crc.vSetPoly(c.Text);
        EXPECT_EQ(crc.strGetPoly(), c.Stored) << c.Text;
    }
    // Setting one parameter leaves the preset as it was.
    EXPECT_EQ(crc.GetPreset(), pCCITT);
    crc.SetReverseDatabits(false);
    crc.SetReverseResult(true);
    EXPECT_FALSE(crc.GetReverseDatabits());
    EXPECT_TRUE(crc.GetReverseResult());
}

TEST(CRC16CCITT, TextThatIsNotHexRaisesAndKeepsTheValue)
{
    TCRC16CCITT crc;
    crc.vSetInitialValue("1D0F");
    for (const char* bad : {"12G4", "xyz", "1 2"}) {
        try {
            crc.vSetInitialValue(bad);
            ADD_FAILURE() << bad << " was taken";
        } catch (const Exception& error) {
            // The message is checked as well as the type, which EXPECT_THROW could not do; hence
            // the try block with ADD_FAILURE for the case that nothing is raised.
            EXPECT_NE(error.Message.find("Invalid HexString"), std::string::npos) << error.Message;
        }
        // A text must be converted completely before it is stored, or a failure halfway would
        // leave a changed value. 1021 and FFFF below are still the values of the pTIRAX preset.
        EXPECT_EQ(crc.strGetInitialValue(), "1D0F") << bad;
        EXPECT_THROW(crc.vSetPoly(bad), Exception);
        EXPECT_EQ(crc.strGetPoly(), "1021") << bad;
        EXPECT_THROW(crc.vSetFinalXor(bad), Exception);
        EXPECT_EQ(crc.strGetFinalXor(), "FFFF") << bad;
    }
    // Only the last four characters count, so a bad character before them is never read.
    crc.vSetFinalXor("Z1234");
    EXPECT_EQ(crc.strGetFinalXor(), "1234");
}

} // namespace
